#include "kernel/XmlReader.h"

#include <cstdio>
#include <cstring>

#include "kernel/HostFile.h"

namespace {

constexpr int32_t kBufferSize = tXmlReader::kLineSize + 1;
constexpr int32_t kFileChunk = 4096;
// Nested walks without a table follow the document, not the caller's table:
// a hostile file of endless opening tags must not exhaust the stack.
constexpr int32_t kMaxDepth = 256;

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

}  // namespace

tXmlReader::tXmlReader() { AllocateBuffers(); }

tXmlReader::~tXmlReader() = default;

void tXmlReader::AllocateBuffers() {
  // Zeroed by Create; a failed allocation leaves an empty handle that every
  // reading step checks.
  if (!lineBuffer_.Create(kBufferSize) || !tokenBuffer_.Create(kBufferSize) ||
      !nameBuffer_.Create(kBufferSize)) {
    lineBuffer_.Clear();
    tokenBuffer_.Clear();
    nameBuffer_.Clear();
  }
}

bool tXmlReader::Open(int32_t file) {
  Close();
  if (lineBuffer_.IsEmpty()) AllocateBuffers();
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
  fileBuffer_.Create(kFileChunk);
  int32_t count = PosixRead(file, fileBuffer_.Get(), kFileChunk);
  fileCount_ = count > 0 ? count : 0;
  fileIndex_ = 0;
  return CheckHeader();
}

bool tXmlReader::OpenBuffer(const void* data, int32_t size) {
  Close();
  if (lineBuffer_.IsEmpty()) AllocateBuffers();
  memoryMode_ = true;
  memoryCursor_ = static_cast<const char*>(data);
  total_ = (data != nullptr && size > 0) ? size : 0;
  consumed_ = 0;
  return CheckHeader();
}

bool tXmlReader::CheckHeader() {
  const char* token = NextToken();
  bool ok = std::strncmp(token, "<?xml", 5) == 0;
  // What follows the declaration on its line (some writers put the root
  // element there) is read on; a declaration that does not end on its line
  // takes the line.
  if (ok) {
    const char* end = cursor_ != nullptr ? std::strstr(cursor_, "?>") : nullptr;
    cursor_ = end != nullptr ? const_cast<char*>(end) + 2 : nullptr;
  }
  return ok;
}

void tXmlReader::Close() {
  fileBuffer_.Clear();
  lineBuffer_.Clear();
  tokenBuffer_.Clear();
  nameBuffer_.Clear();
  cursor_ = nullptr;
  memoryCursor_ = nullptr;
  fileCount_ = 0;
  fileIndex_ = 0;
  consumed_ = 0;
  total_ = 0;
  ended_ = false;
  file_ = -1;
}

bool tXmlReader::NextChar(char& c) {
  if (memoryMode_) {
    if (memoryCursor_ == nullptr || consumed_ >= total_) return false;
    c = *memoryCursor_++;
  } else {
    if (fileBuffer_.IsEmpty()) return false;
    if (fileIndex_ >= fileCount_) {
      int32_t count = PosixRead(file_, fileBuffer_.Get(), kFileChunk);
      fileCount_ = count > 0 ? count : 0;
      fileIndex_ = 0;
      if (fileCount_ == 0) return false;
    }
    c = fileBuffer_.Get()[fileIndex_++];
  }
  ++consumed_;
  return true;
}

bool tXmlReader::ReadInto(char* destination, int32_t limit) {
  int32_t stored = 0;
  bool ended = false;
  for (;;) {
    char c;
    if (!NextChar(c)) {
      ended = true;
      break;
    }
    if (c == '\n' || c == '\r') {
      if (stored > 0) break;
      continue;
    }
    if (stored == 0 && IsSpace(c)) continue;
    destination[stored++] = c;
    if (stored >= limit) break;
  }
  destination[stored] = '\0';
  return ended;
}

bool tXmlReader::ReadLine() {
  if (ended_ || lineBuffer_.IsEmpty()) {
    cursor_ = nullptr;
    return false;
  }
  ended_ = ReadInto(lineBuffer_.Get(), kLineSize);
  cursor_ = lineBuffer_.Get();
  return lineBuffer_.Get()[0] != '\0';
}

const char* tXmlReader::ScanToken(int32_t& length, bool inTag) {
  char* p = cursor_;
  while (*p != '\0' && IsSpace(*p)) ++p;
  bool quoted = false;
  if (!inTag && *p == '"') {
    quoted = true;
    ++p;
  }
  char* start = p;
  if (quoted) {
    while (*p != '\0' && *p != '"') ++p;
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
  length = static_cast<int32_t>(p - start);
  cursor_ = start;  // the token starts here; the caller copies it
  if (*p == '=' || *p == '"') ++p;
  return p;
}

const char* tXmlReader::NextToken(bool inTag) {
  char* token = tokenBuffer_.Get();
  if (token == nullptr) return "";
  for (;;) {
    if (cursor_ != nullptr && *cursor_ != '\0') {
      int32_t length = 0;
      const char* next = ScanToken(length, inTag);
      char* start = cursor_;
      cursor_ = const_cast<char*>(next);
      if (length > 0) {
        std::memmove(token, start, static_cast<size_t>(length));
        token[length] = '\0';
        return token;
      }
      if (next == start && *start != '\0') cursor_ = start + 1;  // always make progress
      continue;
    }
    if (!ReadLine()) {
      token[0] = '\0';
      return token;
    }
  }
}

const char* tXmlReader::ReadElementText(const char* name, bool tagOpen, bool declaration) {
  char* text = tokenBuffer_.Get();
  if (text == nullptr) return "";
  size_t nameLength = std::strlen(name);
  if (nameLength > static_cast<size_t>(kLineSize)) nameLength = kLineSize;
  std::memmove(nameBuffer_.Get(), name, nameLength);
  nameBuffer_.Get()[nameLength] = '\0';
  const char* elementName = nameBuffer_.Get();

  bool passingAttributes = tagOpen && !declaration;
  if (cursor_ == nullptr && !ReadLine()) {
    text[0] = '\0';
    return text;
  }
  char* start = cursor_;
  for (;;) {
    if (cursor_ == nullptr || *cursor_ == '\0') {
      // The search goes on on the next line; only the part on the line where
      // it stops is returned.
      if (!ReadLine()) {
        size_t length = start != nullptr ? std::strlen(start) : 0;
        std::memmove(text, start, length);
        text[length] = '\0';
        return text;
      }
      start = cursor_;
      continue;
    }
    int32_t length = 0;
    const char* next = ScanToken(length, !passingAttributes);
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
        start = cursor_;
        continue;
      }
    } else if (static_cast<size_t>(length) == nameLength + 3 && tokenStart[0] == '<' &&
               tokenStart[1] == '/' && std::strncmp(tokenStart + 2, elementName, nameLength) == 0 &&
               tokenStart[nameLength + 2] == '>') {
      stop = true;
    }
    if (stop) {
      while (start < tokenStart && IsSpace(*start)) ++start;
      size_t textLength = passingAttributes || declaration ? 0 : static_cast<size_t>(tokenStart - start);
      std::memmove(text, start, textLength);
      text[textLength] = '\0';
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
  if (tokenBuffer_.IsEmpty()) return;
  ParseElements(table, context, false, progress, argument);
}

const char* tXmlReader::ParseElements(const tXmlElement* table, void* context, bool tagOpen,
                                      tXmlProgress progress, void* argument) {
  ++depth_;
  const char* token = NextToken();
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
      size_t length = std::strlen(name);
      if (length > 0 && name[length - 1] == '>') {
        name[--length] = '\0';
        tagOpen = false;
        if (length > 0 && name[length - 1] == '/') {
          name[--length] = '\0';
          empty = true;
        }
      }
    } else if (tagOpen && (name[0] == '>' || (name[0] == '/' && name[1] == '>'))) {
      // The end of a start tag whose attributes were walked here.
      bool endsElement = name[0] == '/';
      tagOpen = false;
      if (endsElement && depth_ > 1) break;
      token = NextToken();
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
          text = NextToken();  // an attribute: its value
        } else {
          text = "";
        }
        if (entry.Handler != nullptr) entry.Handler(text, context);
      } else {
        void* childContext = entry.Handler != nullptr ? entry.Handler(name, context) : context;
        if (isTag) {
          if (!empty && depth_ < kMaxDepth) {
            ParseElements(entry.Children, childContext, tagOpen, progress, argument);
          } else if (!empty) {
            ReadElementText(name, tagOpen, false);
          }
          tagOpen = false;
          if (entry.End != nullptr) entry.End(childContext);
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
        ReadElementText(name, tagOpen, false);
      }
      tagOpen = false;
    }
    token = NextToken();
  }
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
