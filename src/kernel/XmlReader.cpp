#include "kernel/XmlReader.h"

#include <cstdio>
#include <cstring>

#include "kernel/HostFile.h"

namespace {

constexpr int32_t kTextBufferSize = tXmlReader::kTextSize + 1;
// Room for a whole text of kTextSize and the closing tag after it.
constexpr int32_t kWindowSize = 2 * tXmlReader::kTextSize;
// Nested walks without a table follow the document, not the caller's table:
// a hostile file of endless opening tags must not exhaust the stack.
constexpr int32_t kMaxDepth = 256;

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }
bool IsLineBreak(char c) { return c == '\r' || c == '\n'; }

}  // namespace

tXmlReader::tXmlReader() { AllocateBuffers(); }

tXmlReader::~tXmlReader() = default;

void tXmlReader::AllocateBuffers() {
  // Zeroed by Create; a failed allocation leaves an empty handle that every
  // reading step checks.
  if (!window_.Create(kWindowSize + 1) || !tokenBuffer_.Create(kTextBufferSize) ||
      !nameBuffer_.Create(kTextBufferSize)) {
    window_.Clear();
    tokenBuffer_.Clear();
    nameBuffer_.Clear();
  }
}

bool tXmlReader::Open(int32_t file) {
  Close();
  if (window_.IsEmpty()) AllocateBuffers();
  file_ = file;
  memoryMode_ = false;
  int16_t error = 0;
  int64_t size = PosixSeek(file, 0, kSeekEnd, &error);
  total_ = size > 0 ? size : 0;
  PosixSeek(file, 0, kSeekStart, &error);
  unsigned char mark[3] = {};
  int64_t start = 0;
  if (PosixRead(file, mark, 3) == 3 && mark[0] == 239 && mark[1] == 187 && mark[2] == 191) start = 3;
  PosixSeek(file, start, kSeekStart, &error);
  consumed_ = start;
  return CheckHeader();
}

bool tXmlReader::OpenBuffer(const void* data, int32_t size) {
  Close();
  if (window_.IsEmpty()) AllocateBuffers();
  memoryMode_ = true;
  memoryCursor_ = static_cast<const char*>(data);
  total_ = (data != nullptr && size > 0) ? size : 0;
  consumed_ = 0;
  return CheckHeader();
}

bool tXmlReader::CheckHeader() {
  const char* token = NextToken();
  if (std::strncmp(token, "<?xml", 5) != 0) return false;
  // What follows the declaration (some writers put the root element on its
  // line) is read on.
  if (tokenLast_ != '>') SkipPast("?>");
  return true;
}

bool tXmlReader::Available(int32_t count) {
  for (;;) {
    if (cursor_ != nullptr && window_.Get() + windowEnd_ - cursor_ >= count) return true;
    char* keep = cursor_;
    if (Refill(keep) != eRefill::kAdded) return false;
  }
}

void tXmlReader::SkipPast(const char* marker) {
  const int32_t length = static_cast<int32_t>(std::strlen(marker));
  for (;;) {
    if (cursor_ != nullptr) {
      if (const char* found = std::strstr(cursor_, marker)) {
        cursor_ = const_cast<char*>(found) + length;
        return;
      }
      // The marker may begin in the window's last bytes.
      char* end = window_.Get() + windowEnd_;
      cursor_ = end - cursor_ >= length ? end - (length - 1) : cursor_;
    }
    char* keep = cursor_;
    if (Refill(keep) != eRefill::kAdded) {
      if (cursor_ != nullptr) cursor_ = window_.Get() + windowEnd_;
      return;
    }
  }
}

bool tXmlReader::TagEnds() {
  int32_t offset = 0;  // from cursor_, which a refill moves with its bytes
  char quote = '\0';
  // Quotes group a value only where a token starts, as the tokens are
  // read.
  bool tokenStart = true;
  for (;;) {
    for (const char* p = cursor_ != nullptr ? cursor_ + offset : ""; *p != '\0'; ++p, ++offset) {
      if (quote != '\0') {
        if (*p == quote) {
          quote = '\0';
          tokenStart = true;
        }
      } else if (*p == '>' || *p == '<') {
        return true;
      } else if (tokenStart && (*p == '"' || *p == '\'')) {
        quote = *p;
      } else {
        tokenStart = IsSpace(*p) || *p == '=';
      }
    }
    char* keep = cursor_;
    const eRefill refill = Refill(keep);
    if (refill != eRefill::kAdded) return refill == eRefill::kFull;
  }
}

void tXmlReader::EndInsideTag() {
  endedOpen_ = true;
  if (cursor_ != nullptr) cursor_ = window_.Get() + windowEnd_;
}

void tXmlReader::Close() {
  window_.Clear();
  tokenBuffer_.Clear();
  nameBuffer_.Clear();
  cursor_ = nullptr;
  windowEnd_ = 0;
  memoryCursor_ = nullptr;
  consumed_ = 0;
  total_ = 0;
  ended_ = false;
  incomplete_ = false;
  endedOpen_ = false;
  file_ = -1;
}

tXmlReader::eRefill tXmlReader::Refill(char*& keep) {
  char* window = window_.Get();
  if (window == nullptr) {
    ended_ = true;
    return eRefill::kEnded;
  }
  if (cursor_ == nullptr) {
    cursor_ = window;
    keep = window;
  }
  // The bytes from keep on move to the front; cursor_ lies at or after keep.
  const int32_t dropped = static_cast<int32_t>(keep - window);
  if (dropped > 0) {
    std::memmove(window, keep, static_cast<size_t>(windowEnd_ - dropped));
    windowEnd_ -= dropped;
    cursor_ -= dropped;
    keep = window;
  }
  if (ended_) {
    window[windowEnd_] = '\0';
    return eRefill::kEnded;
  }
  if (windowEnd_ >= kWindowSize) return eRefill::kFull;
  int32_t got = 0;
  const int32_t room = kWindowSize - windowEnd_;
  if (memoryMode_) {
    const int64_t left = memoryCursor_ != nullptr ? total_ - consumed_ : 0;
    got = static_cast<int32_t>(left < room ? left : room);
    if (got > 0) {
      std::memcpy(window + windowEnd_, memoryCursor_, static_cast<size_t>(got));
      memoryCursor_ += got;
    }
  } else {
    got = PosixRead(file_, window + windowEnd_, room);
    if (got < 0) {
      // A read error: the rest of the document is lost, and the caller is
      // told so.
      incomplete_ = true;
      got = 0;
    }
  }
  if (got == 0) {
    ended_ = true;
    // A file that gives fewer bytes than its size was not read whole.
    if (!memoryMode_ && consumed_ < total_) incomplete_ = true;
    window[windowEnd_] = '\0';
    return eRefill::kEnded;
  }
  // A zero byte is no text: it reads as white space, so that the window's
  // own end stays the only zero in it.
  for (char* p = window + windowEnd_; p < window + windowEnd_ + got; ++p) {
    if (*p == '\0') *p = ' ';
  }
  windowEnd_ += got;
  consumed_ += got;
  window[windowEnd_] = '\0';
  return eRefill::kAdded;
}

bool tXmlReader::SkipSpace() {
  for (;;) {
    if (cursor_ != nullptr) {
      while (IsSpace(*cursor_)) ++cursor_;
      if (*cursor_ != '\0') return true;
    }
    char* keep = cursor_ != nullptr ? cursor_ : nullptr;
    if (Refill(keep) != eRefill::kAdded) return cursor_ != nullptr && *cursor_ != '\0';
  }
}

const char* tXmlReader::ScanToken(int32_t& length, bool quotesOrdinary, bool& unended) {
  char* p = cursor_;
  char quote = '\0';
  if (!quotesOrdinary && (*p == '"' || *p == '\'')) {
    quote = *p;
    ++p;
  }
  char* start = p;
  if (quote != '\0') {
    while (*p != '\0' && *p != quote) ++p;
  } else {
    while (*p != '\0') {
      if (IsSpace(*p) || *p == '=') break;
      if (*p == '<' && p != start) break;
      if (*p == '>') {
        ++p;
        break;
      }
      ++p;
    }
  }
  // A token that reaches the window's end may go on in the bytes after it.
  if (MoreAt(p)) return nullptr;
  // Stopped by the bytes' end, not by what ends a token (a '>' it holds
  // ends it too).
  unended = *p == '\0' && (quote != '\0' || p == start || p[-1] != '>');
  length = static_cast<int32_t>(p - start);
  cursor_ = start;  // the token starts here; the caller copies it
  if (*p == '=' || (quote != '\0' && *p == quote)) ++p;
  return p;
}

const char* tXmlReader::NextToken(bool quotesOrdinary) {
  char* token = tokenBuffer_.Get();
  tokenLast_ = '\0';
  tokenCut_ = false;
  tokenAtEnd_ = false;
  if (token == nullptr) return "";
  for (;;) {
    if (!SkipSpace()) {
      tokenAtEnd_ = true;
      token[0] = '\0';
      return token;
    }
    // A comment between elements means nothing to any handler: it is passed
    // over whatever it holds, however long.
    if (*cursor_ == '<' && Available(4) && std::strncmp(cursor_, "<!--", 4) == 0) {
      cursor_ += 4;
      SkipPast("-->");
      continue;
    }
    int32_t length = 0;
    bool unended = false;
    char* at = cursor_;
    const char* next = ScanToken(length, quotesOrdinary, unended);
    if (next == nullptr) {
      // The token goes on behind the window: read on, keeping it whole.
      char* keep = at;
      const eRefill refill = Refill(keep);
      if (refill == eRefill::kAdded) continue;
      if (refill == eRefill::kFull) {
        // Longer than the window: what fits is taken, and the rest reads
        // as the next token.
        length = static_cast<int32_t>(window_.Get() + windowEnd_ - cursor_);
        next = window_.Get() + windowEnd_;
      } else {
        next = ScanToken(length, quotesOrdinary, unended);
      }
    }
    char* start = cursor_;
    cursor_ = const_cast<char*>(next);
    if (length > 0) {
      tokenAtEnd_ = unended;
      tokenLast_ = start[length - 1];
      if (length > kTextSize) {
        tokenCut_ = true;
        length = kTextSize;
      }
      std::memmove(token, start, static_cast<size_t>(length));
      token[length] = '\0';
      return token;
    }
    if (next == start && *start != '\0') cursor_ = start + 1;  // always make progress
  }
}

const char* tXmlReader::ReadElementText(const char* name, bool tagOpen, bool declaration, bool keepText) {
  char* text = tokenBuffer_.Get();
  if (text == nullptr) return "";
  size_t nameLength = std::strlen(name);
  if (nameLength > static_cast<size_t>(kTextSize)) nameLength = kTextSize;
  std::memmove(nameBuffer_.Get(), name, nameLength);
  nameBuffer_.Get()[nameLength] = '\0';
  const char* elementName = nameBuffer_.Get();
  text[0] = '\0';

  bool passingAttributes = tagOpen && !declaration;
  bool keeping = keepText && !declaration;
  // Where the element's text starts; null while attributes are passed over
  // or once the text is no longer kept.
  char* start = passingAttributes || !keeping ? nullptr : cursor_;
  // Copies the text from start to end (white space at its start, and a line
  // break with the indentation after it at its end, left out).
  auto copyText = [&](char* end) {
    if (start == nullptr || !keeping) return;
    while (start < end && IsSpace(*start)) ++start;
    char* last = end;
    bool lineBreak = false;
    while (last > start && IsSpace(last[-1])) lineBreak |= IsLineBreak(*--last);
    if (lineBreak) end = last;
    size_t length = static_cast<size_t>(end - start);
    if (length > static_cast<size_t>(kTextSize)) {
      incomplete_ = true;
      length = kTextSize;
    }
    std::memmove(text, start, length);
    text[length] = '\0';
  };
  for (;;) {
    if (cursor_ == nullptr || *cursor_ == '\0') {
      char* keep = start != nullptr ? start : cursor_;
      const eRefill refill = Refill(keep);
      if (start != nullptr) start = keep;
      if (refill == eRefill::kAdded) continue;
      if (refill == eRefill::kFull) {
        // A text longer than the window: it reaches the handler cut, and the
        // search for its end goes on without it.
        copyText(cursor_);
        keeping = false;
        incomplete_ = true;
        start = nullptr;
        continue;
      }
      // The source ended inside the element: what was read of it is no
      // text of it, and the caller hands nothing on.
      if (!declaration) endedOpen_ = true;
      text[0] = '\0';
      return text;
    }
    int32_t length = 0;
    bool unended = false;  // not asked here: only the element's own end stops the search
    char* at = cursor_;
    const char* next = ScanToken(length, !passingAttributes, unended);
    if (next == nullptr) {
      // A token cut by the window's end: read on with it whole.
      char* keep = start != nullptr ? start : at;
      const eRefill refill = Refill(keep);
      if (start != nullptr) start = keep;
      if (refill == eRefill::kAdded) continue;
      if (refill == eRefill::kFull) {
        if (start != nullptr) {
          // The text and the token in it outgrow the window: the text
          // reaches the handler cut (a text this long is cut well before
          // the window's end), and the token is read on whole.
          copyText(window_.Get() + windowEnd_);
          incomplete_ = true;
          keeping = false;
          start = nullptr;
        } else {
          // A token longer than the window is passed over but for its last
          // bytes, which may still end a comment or a section ("-->").
          cursor_ = window_.Get() + windowEnd_ - 2;
        }
        continue;
      }
      next = ScanToken(length, !passingAttributes, unended);
    }
    char* tokenStart = cursor_;
    bool stop = false;
    if (declaration) {
      // "?>", "-->" and the "]]>" of a CDATA section end it.
      for (int32_t i = 1; i < length; ++i) {
        const char before = tokenStart[i - 1];
        if (tokenStart[i] == '>' && (before == '?' || before == '-' || before == ']')) stop = true;
      }
    } else if (passingAttributes) {
      if (length >= 2 && tokenStart[0] == '/' && tokenStart[1] == '>') {
        stop = true;  // an empty element
      } else if (length >= 1 && tokenStart[0] == '>') {
        passingAttributes = false;
        cursor_ = const_cast<char*>(next);
        start = keeping ? cursor_ : nullptr;
        continue;
      }
    } else if (static_cast<size_t>(length) == nameLength + 3 && tokenStart[0] == '<' &&
               tokenStart[1] == '/' && std::strncmp(tokenStart + 2, elementName, nameLength) == 0 &&
               tokenStart[nameLength + 2] == '>') {
      stop = true;
    }
    if (stop) {
      if (!passingAttributes && !declaration) copyText(tokenStart);
      cursor_ = const_cast<char*>(next);
      return text;
    }
    if (length == 0 && next == tokenStart) {
      cursor_ = const_cast<char*>(next) + (*next != '\0' ? 1 : 0);
    } else {
      cursor_ = const_cast<char*>(next);
    }
  }
}

void tXmlReader::Parse(const tXmlElement* table, void* context, tXmlProgress progress, void* argument) {
  depth_ = 0;
  endedOpen_ = false;
  if (tokenBuffer_.IsEmpty()) {
    incomplete_ = true;
    return;
  }
  ParseElements(table, context, false, progress, argument);
}

const char* tXmlReader::ParseElements(const tXmlElement* table, void* context, bool tagOpen,
                                      tXmlProgress progress, void* argument) {
  ++depth_;
  // Quotes group a value only inside a start tag: in text an apostrophe is
  // a letter.
  const char* token = NextToken(!tagOpen);
  while (token[0] != '\0') {
    if (progress != nullptr && total_ > 0) {
      int64_t percent = consumed_ * 100 / total_;
      progress(static_cast<int32_t>(percent > 100 ? 100 : percent), argument);
    }
    char* name = tokenBuffer_.Get();
    bool isTag = false;
    bool declaration = false;
    bool closing = false;
    bool empty = false;
    if (name[0] == '<') {
      isTag = true;
      tagOpen = true;
      ++name;
      if (*name == '?' || *name == '!') {
        declaration = true;
        ++name;
      } else if (*name == '/') {
        closing = true;
        ++name;
      }
      // The tag closes in its own token when the token, as it stood in the
      // document, ends with '>' (also when its copy had to be cut).
      size_t length = std::strlen(name);
      if (tokenLast_ == '>') {
        tagOpen = false;
        if (length > 0 && name[length - 1] == '>') {
          name[--length] = '\0';
          if (length > 0 && name[length - 1] == '/') {
            name[--length] = '\0';
            empty = true;
          }
        }
      } else if (!declaration && !TagEnds()) {
        // A tag the end of the file cut through (its name may be cut too):
        // no handler of its element is called, and the elements around it
        // are not ended either.
        EndInsideTag();
        break;
      }
    } else if (tagOpen && (name[0] == '>' || (name[0] == '/' && name[1] == '>'))) {
      // The end of a start tag whose attributes were walked here.
      bool endsElement = name[0] == '/';
      tagOpen = false;
      if (endsElement && depth_ > 1) break;
      token = NextToken(!tagOpen);
      continue;
    }
    if (closing) break;

    int32_t index = 0;
    // Outside a start tag only tags name elements; stray words of text never
    // match a row.
    if (table != nullptr && !declaration && (isTag || tagOpen) && FindXmlElementName(table, name, &index)) {
      const tXmlElement& entry = table[index];
      if (entry.Children == nullptr) {
        const char* text;
        if (isTag && !empty) {
          // A leaf element's attributes are passed over: its handler gets the
          // text, and its closing tag is consumed here rather than ending the
          // walk of its parent.
          text = ReadElementText(name, tagOpen, false);
          tagOpen = false;
        } else if (!isTag) {
          text = NextToken(false);  // an attribute: its value
          if (tokenCut_) incomplete_ = true;
          if (tokenAtEnd_) EndInsideTag();
        } else {
          text = "";
        }
        // A value or text the end of the file cut is no value.
        if (entry.Handler != nullptr && !endedOpen_) entry.Handler(text, context);
      } else {
        void* childContext = entry.Handler != nullptr ? entry.Handler(name, context) : context;
        if (isTag) {
          if (!empty && depth_ < kMaxDepth) {
            ParseElements(entry.Children, childContext, tagOpen, progress, argument);
          } else if (!empty) {
            ReadElementText(name, tagOpen, false, false);
          }
          tagOpen = false;
          // An element the end of the file cut through was not read whole.
          if (entry.End != nullptr && !endedOpen_) entry.End(childContext);
        }
      }
    } else if (isTag && !empty) {
      if (declaration) {
        // One closed in its own token ("<![CDATA[x]]>", "<!--x-->") has
        // nothing more to pass over.
        if (tagOpen) ReadElementText(name, tagOpen, true);
      } else if (table == nullptr && depth_ < kMaxDepth) {
        ParseElements(nullptr, context, tagOpen, progress, argument);
      } else {
        ReadElementText(name, tagOpen, false, false);
      }
      tagOpen = false;
    }
    token = NextToken(!tagOpen);
  }
  // Out of tokens inside an element: its end tag never came.
  if (token[0] == '\0' && depth_ > 1) endedOpen_ = true;
  --depth_;
  return tokenBuffer_.Get();
}

bool FindXmlElementName(const tXmlElement* table, const char* name, int32_t* index) {
  if (table == nullptr || name == nullptr || name[0] == '\0') return false;
  for (int32_t i = 0; table[i].Name != nullptr; ++i) {
    if (std::strcmp(table[i].Name, name) == 0) {
      if (index != nullptr) *index = i;
      return true;
    }
  }
  return false;
}

tLongPair ParseLongPair(const char* text) {
  tLongPair pair{0, 0};
  if (text == nullptr || std::sscanf(text, "%ld,%ld", &pair.First, &pair.Second) != 2) return {0, 0};
  return pair;
}

tLongTriple ParseLongTriple(const char* text) {
  tLongTriple triple{0, 0, 0};
  if (text == nullptr ||
      std::sscanf(text, "%ld,%ld,%ld", &triple.First, &triple.Second, &triple.Third) != 3) {
    return {0, 0, 0};
  }
  return triple;
}
