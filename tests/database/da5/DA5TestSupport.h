#pragma once
// Helpers of the chart file tests: record bytes as a memory stream, the
// trace lines written since a mark, a library whose table readers only
// record where they were called, and chart files on the device folders.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "da5/DA5Bytes.h"
#include "database/da5/DA5Library.h"
#include "kernel/Serialize.h"
#include "kernel/String.h"
#include "kernel/Trace.h"
#include "storage/flash/FileRead.h"
#include "storage/flash/FileReadTestFixture.h"
#include "storage/flash/FlashStore.h"

// The bytes of a record with the stream's version. The compact readers ask
// for their longest form, so four zero bytes follow the record.
class tRecordStream {
public:
  tRecordStream(const tDA5Bytes& bytes, int32_t version) : bytes_(bytes.Data) {
    used_ = static_cast<int32_t>(bytes_.size());
    bytes_.resize(bytes_.size() + 4, 0);
    stream_.SetBuffer(bytes_.data(), static_cast<int32_t>(bytes_.size()));
    stream_.Version = version;
  }
  tSerialize& Stream() { return stream_; }
  // Bytes of the record not consumed (negative: read into the padding).
  int32_t Left() const { return used_ - stream_.ReadPos; }

private:
  std::vector<uint8_t> bytes_;
  int32_t used_ = 0;
  tReadStream stream_;
};

// The trace lines written after construction.
class tTraceMark {
public:
  tTraceMark() : start_(TraceRing.writeIndex) {}
  std::vector<std::string> Lines() const {
    std::vector<std::string> lines;
    for (int32_t i = start_; i != TraceRing.writeIndex; i = (i + 1) % kTraceLineCount)
      lines.emplace_back(TraceRing.lines[i]);
    return lines;
  }
  // The lines that contain text.
  int Count(const std::string& text) const {
    int n = 0;
    for (const std::string& line : Lines()) n += line.find(text) != std::string::npos ? 1 : 0;
    return n;
  }

private:
  int32_t start_;
};

// Table readers that note where they were called; the definitions count is
// what the test asks for.
class tRecordingLibrary : public tDA5Library {
public:
  bool SelectSymbolSet(tFileRead& stream) override {
    SymbolSetAt = stream.GetPosition();
    return SymbolSetResult;
  }
  void ReadIcons(tFileRead& stream) override { IconsAt = stream.GetPosition(); }
  void ReadFeatureDefinitions(tFileRead& stream) override {
    DefinitionsAt = stream.GetPosition();
    NumFeatureDefinitions = Definitions;
  }
  void ReadBlockArrays(tFileRead& stream, bool headerOnly) override {
    BlocksAt = stream.GetPosition();
    ++BlockReads;
  }

  bool SymbolSetResult = true;
  int16_t Definitions = 3;
  int64_t SymbolSetAt = -1;
  int64_t IconsAt = -1;
  int64_t DefinitionsAt = -1;
  int64_t BlocksAt = -1;
  int BlockReads = 0;
};

// Chart files in the device folders; device 3 is the card, 1 the built-in
// chart folder.
class tChartFilesTest : public tDeviceFoldersTest {
protected:
  void SetUp() override {
    tDeviceFoldersTest::SetUp();
    DA5Version10Loaded = 0;  // set by the first library of that version for the process
  }
  void Write(const std::string& name, const std::vector<uint8_t>& bytes, int device = 3) {
    const std::string folder = device == 1 ? this->folder_.Folder("maps") : card_;
    tFlashTestFolder::WriteFile(folder + name, std::string(bytes.begin(), bytes.end()));
  }
  // Starts the devices (once, after every file is written) and answers the
  // file's id.
  int32_t IdOf(const std::string& name, int device = 3) {
    if (!started_) {
      GetFlashStore().Start();
      started_ = true;
    }
    int32_t id = -1;
    EXPECT_TRUE(tFileRead::FindFileIdByName(device, tString(name.c_str()), &id)) << name;
    return id;
  }
  template <class tLibrary>
  void Load(tLibrary& library, const std::string& name, int device = 3, bool reuse = false) {
    library.Load(IdOf(name, device), tString(name.c_str()), reuse, false);
  }

private:
  bool started_ = false;
};
