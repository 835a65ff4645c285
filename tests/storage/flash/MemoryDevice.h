/*
 * Serves byte strings through the tDevice interface in units of a fixed size, so that the unit
 * traffic of a cache or stream can be checked without a disk. A file's index is its position in
 * Files; the class only appends entries, so an index stays valid. Reads and writes are logged
 * before their checks, so failed attempts appear in the logs too. Tests prepare files with AddFile
 * or CreateFile and change or inspect the public members directly.
 */
#pragma once
// An in-memory storage device for the cache and stream tests: files are
// byte strings, every unit read and written and every close is recorded, and
// block writes can be made to fail.

#include <string>
#include <utility>
#include <vector>

#include "kernel/String.h"
#include "storage/flash/Device.h"
#include "storage/flash/FlashInfo.h"

class tMemoryDevice : public tDevice {
public:
  struct tFile {
    std::string Bytes;
    // -1 means that no tag was set. CreateFile stores the file id here.
    int32_t Tag = -1;
    bool Present = true;  // false: reads fail as for a vanished host file
  };

  // The device counts as ready and mounted from the start, so no scan is needed before its use.
  // The unit size also fixes the length of the buffer that ReadUnit fills.
  explicit tMemoryDevice(int16_t deviceNumber, int32_t unitSize = 512) : tDevice(0, deviceNumber) {
    UnitSize = unitSize;
    MaxFileCount = 64;
    ReadyFlag = 1;
    MountedFlag = 1;
    unit_.resize(static_cast<size_t>(unitSize));
  }

  int32_t AddFile(std::string bytes) {
    Files.push_back(tFile{std::move(bytes)});
    return static_cast<int32_t>(Files.size()) - 1;
  }

  void Scan() override {}
  bool SupportsCache() override { return true; }
  bool IsValidFileIndex(int32_t i) override { return i >= 0 && i < static_cast<int32_t>(Files.size()); }
  int32_t GetFileSize(int32_t i) override {
    return IsValidFileIndex(i) ? static_cast<int32_t>(Files[i].Bytes.size()) : 0;
  }
  int16_t GetFileFlags(int32_t) override { return 0; }
  int32_t GetFileKind(int32_t) override { return 0; }
  tString& GetFileName(tString& out, int32_t i) override {
    out = tString(("mem/" + std::to_string(i)).c_str());
    return out;
  }
  int32_t GetFileStamp(int32_t) override { return 0; }
  tString& GetName(tString& out) override {
    out = tString("Memory");
    return out;
  }
  int32_t Format(const tString&) override { return kDeviceReadOnly; }
  int32_t Rename(const tString&) override { return kDeviceFailed; }
  int32_t EraseFile(int32_t) override { return kDeviceDone; }
  int32_t RenameFile(int32_t, const tString&) override { return kDeviceFailed; }
  int32_t CreateFile(int32_t fileId, const tString&, int32_t, int32_t, int32_t, int32_t,
                     int32_t* index) override {
    *index = AddFile("");
    Files[*index].Tag = fileId;
    return kDeviceDone;
  }
  bool IsWriteAccepted(int32_t) override { return !RejectWrites; }
  int32_t GetWriteBlockSize() override { return 8192; }
  // Only records the call. The bytes are not cut to finalSize: 700 bytes written as two units of
  // 512 stay 1024 long.
  void CloseFile(int32_t i, int32_t finalSize) override { Closes.emplace_back(i, finalSize); }
  bool IsFileTagValid(int32_t i, int32_t tag) override { return IsValidFileIndex(i) && Files[i].Tag == tag; }
  void SetFileTag(int32_t i, int32_t tag) override {
    if (IsValidFileIndex(i)) Files[i].Tag = tag;
  }
  int32_t GetFileTag(int32_t i) override { return IsValidFileIndex(i) ? Files[i].Tag : -1; }
  // The result points into one shared buffer that the next call overwrites, so callers must copy
  // what they keep. Bytes past the end read as zero: in a 700-byte file the unit at 512 holds 188
  // file bytes and 324 zeros.
  const uint8_t* ReadUnit(int32_t i, int32_t offset) override {
    UnitReads.emplace_back(i, offset);
    if (!IsValidFileIndex(i) || !Files[i].Present || offset < 0) return nullptr;
    const std::string& bytes = Files[i].Bytes;
    for (size_t k = 0; k < unit_.size(); ++k) {
      const size_t at = static_cast<size_t>(offset) + k;
      unit_[k] = at < bytes.size() ? static_cast<uint8_t>(bytes[at]) : 0;
    }
    return unit_.data();
  }
  // Always takes a full unit from data, so the caller must pad a short last one. A refused write
  // returns silently and shows only in IsWriteAccepted.
  void WriteUnit(int32_t i, int32_t offset, const uint8_t* data) override {
    UnitWrites.emplace_back(i, offset);
    if (!IsValidFileIndex(i) || RejectWrites) return;
    std::string& bytes = Files[i].Bytes;
    const size_t end = static_cast<size_t>(offset) + unit_.size();
    // Must come before replace, which throws when the offset lies past the end. Any gap is filled
    // with zeros.
    if (bytes.size() < end) bytes.resize(end, '\0');
    bytes.replace(static_cast<size_t>(offset), unit_.size(), reinterpret_cast<const char*>(data),
                  unit_.size());
  }
  bool IsPresent() override { return true; }
  int32_t GetPresence() override { return 1; }

  std::vector<tFile> Files;
  std::vector<std::pair<int32_t, int32_t>> UnitReads;
  std::vector<std::pair<int32_t, int32_t>> UnitWrites;
  std::vector<std::pair<int32_t, int32_t>> Closes;
  bool RejectWrites = false;

private:
  std::vector<uint8_t> unit_;
};
