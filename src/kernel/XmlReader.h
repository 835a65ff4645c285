#pragma once
// A small streaming reader for the simple XML files of the unit: nested
// elements whose leaf elements carry a text value on one line (dial
// descriptions, overlay arrays, chart render settings, GPX and LOC files).
//
// It reads a host file or a memory block line by line, splits the lines into
// tokens and walks them against the caller's table of element descriptors,
// calling a handler for each known element. Not validating, not namespace
// aware: attributes reach handlers as raw tokens, entities are not expanded,
// unknown elements are skipped, comments and CDATA sections between
// elements are passed over (a leaf's text keeps its CDATA for the handler).
// Lines longer than 4096 characters continue as the next line. No
// allocation during the walk.
//
// A reader belongs to the task that opened it; it has no lock.

#include <cstdint>

#include "kernel/Ref.h"

struct tXmlElement {
  const char* Name;                                   // compared exactly; null ends a table
  const tXmlElement* Children;                        // null for a leaf
  void* (*Handler)(const char* text, void* context);  // may be null
  void (*End)(void* context);                         // after the children; may be null
};

using tXmlProgress = void (*)(int32_t percent, void* argument);

struct tLongPair {
  long First;
  long Second;
};
struct tLongTriple {
  long First;
  long Second;
  long Third;
};

class tXmlReader {
public:
  static constexpr int32_t kLineSize = 4096;

  tXmlReader();
  ~tXmlReader();
  tXmlReader(const tXmlReader&) = delete;
  tXmlReader& operator=(const tXmlReader&) = delete;

  // File mode over a host handle the caller opened (PosixOpen) and closes.
  // A leading UTF-8 byte-order mark is passed over. True when the document
  // starts with "<?xml".
  bool Open(int32_t file);
  // Memory mode over size bytes that stay valid while the reader reads.
  bool OpenBuffer(const void* data, int32_t size);
  // The header test on the next token, for a reader already positioned.
  bool CheckHeader();
  void Parse(const tXmlElement* table, void* context, tXmlProgress progress, void* argument);
  void Close();

  int32_t Depth() const { return depth_; }

private:
  void AllocateBuffers();
  bool NextChar(char& c);
  bool ReadInto(char* destination, int32_t limit);
  const char* ScanToken(int32_t& length, bool inTag);
  bool ReadLine();
  const char* NextToken(bool inTag = false);
  const char* ReadElementText(const char* name, bool tagOpen, bool declaration);
  const char* ParseElements(const tXmlElement* table, void* context, bool tagOpen, tXmlProgress progress,
                            void* argument);

  char* cursor_ = nullptr;
  tRef<char> lineBuffer_;
  tRef<char> tokenBuffer_;
  tRef<char> nameBuffer_;
  int64_t consumed_ = 0;
  int64_t total_ = 0;
  tRef<char> fileBuffer_;
  int32_t fileCount_ = 0;
  int32_t fileIndex_ = 0;
  bool memoryMode_ = false;
  const char* memoryCursor_ = nullptr;
  int32_t file_ = -1;
  int32_t depth_ = 0;
  bool ended_ = false;  // the source has no more lines
};

// Index of the entry whose name equals name; false for an empty name or a
// null table.
bool FindXmlElementName(const tXmlElement* table, const char* name, int32_t* index);
// "%ld,%ld"; both 0 unless two numbers are read.
tLongPair ParseLongPair(const char* text);
// "%ld,%ld,%ld"; all 0 unless three numbers are read.
tLongTriple ParseLongTriple(const char* text);
