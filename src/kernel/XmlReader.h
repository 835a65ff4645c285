#pragma once
// A small streaming reader for the simple XML files of the unit: nested
// elements whose leaf elements carry a text value (dial
// descriptions, overlay arrays, chart render settings, GPX and LOC files).
//
// It reads a host file or a memory block by bytes through a window of fixed
// size, splits them into tokens and walks them against the caller's table
// of element descriptors, calling a handler for each known element. Line
// breaks are white space like any other: a document written on one line
// reads as one written element by element. Not validating, not namespace
// aware: attributes reach handlers as raw tokens (double or single quoted),
// entities are not expanded, unknown elements are skipped, comments and
// CDATA sections between elements are passed over (a leaf's text keeps its
// CDATA for the handler). A token or element text is never split: one
// longer than kTextSize reaches its handler cut, and the reader then no
// longer reports the document as read whole. A document cut short hands on
// only what it held whole: see EndedInsideElement. No allocation during the
// walk.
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
  // The longest token or element text a handler receives whole.
  static constexpr int32_t kTextSize = 4096;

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
  // False once the walk met what it could not read whole: a read error, a
  // source that ended before its size, or a token or element text longer
  // than kTextSize. Handlers called before keep their effects; a caller
  // reports such a document as unreadable, not as read.
  bool IsWhole() const { return !incomplete_; }
  // True once the last walk ran out of document inside an element or one of
  // its tags (a file cut short). What the end cut through reached no
  // handler: an attribute value or a leaf's text it cut, an element whose
  // start tag it cut (not even the element's own handler), and the end
  // functions of the elements it left open, which were never read whole.
  // What came before stays handed on; a caller that keeps the items it had
  // open closes them itself.
  bool EndedInsideElement() const { return endedOpen_; }

private:
  enum class eRefill : uint8_t { kAdded, kFull, kEnded };
  // Moves the window's bytes from keep on to its front (keep and cursor_
  // move with them) and reads more behind them.
  eRefill Refill(char*& keep);
  // True when p is the window's end and more of the source can follow.
  bool MoreAt(const char* p) const { return *p == '\0' && !ended_; }
  // The token at cursor_ (white space first skipped, cursor_ left at its
  // start): its length and the position after it, or null when it runs
  // into the window's end and more may follow. unended: the source ended
  // before the token did (a value without its closing quote, a word that
  // may have gone on).
  const char* ScanToken(int32_t& length, bool quotesOrdinary, bool& unended);
  // Skips white space; false at the end of the source.
  bool SkipSpace();
  // True once count bytes from cursor_ are in the window (read on as
  // needed); false when the source ends first.
  bool Available(int32_t count);
  // Moves cursor_ past the next marker, or to the end of the source.
  void SkipPast(const char* marker);
  // Whether the rest of the tag from cursor_ reaches its '>' (or a '<' that
  // opens the next tag) before the source ends; a tag longer than the
  // window is taken as ending, its values then checked one by one.
  bool TagEnds();
  // For a tag the source's end cut: nothing more is walked.
  void EndInsideTag();
  const char* NextToken(bool quotesOrdinary = true);
  const char* ReadElementText(const char* name, bool tagOpen, bool declaration, bool keepText = true);
  void AllocateBuffers();
  const char* ParseElements(const tXmlElement* table, void* context, bool tagOpen, tXmlProgress progress,
                            void* argument);

  char* cursor_ = nullptr;  // into the window; null before the first read
  tRef<char> window_;       // kWindowSize bytes of the source and a zero
  int32_t windowEnd_ = 0;   // bytes in the window
  tRef<char> tokenBuffer_;
  tRef<char> nameBuffer_;
  int64_t consumed_ = 0;
  int64_t total_ = 0;
  bool memoryMode_ = false;
  const char* memoryCursor_ = nullptr;
  int32_t file_ = -1;
  int32_t depth_ = 0;
  bool ended_ = false;       // the source has no more bytes
  bool incomplete_ = false;  // see IsWhole
  bool endedOpen_ = false;   // see EndedInsideElement
  // Of the last token NextToken gave: its last character as it stood in the
  // document, whether the copy had to be cut, and whether the source ended
  // before the token did (or before any token came).
  char tokenLast_ = '\0';
  bool tokenCut_ = false;
  bool tokenAtEnd_ = false;
};

// Index of the entry whose name equals name; false for an empty name or a
// null table.
bool FindXmlElementName(const tXmlElement* table, const char* name, int32_t* index);
// "%ld,%ld"; both 0 unless two numbers are read.
tLongPair ParseLongPair(const char* text);
// "%ld,%ld,%ld"; all 0 unless three numbers are read.
tLongTriple ParseLongTriple(const char* text);
