#pragma once
// The one translation from the unit's Windows-style paths to Linux paths.
//
// The firmware names files the way the unit's PC tools did: drive letters,
// backslashes, and no regard for case. Every host file call passes its path
// through TranslateHostPath:
//   - a backslash becomes a slash;
//   - "X:" at the start maps to the folder configured for drive X (by default
//     the current folder, so "A:\Skins\" means "./Skins/");
//   - each component that does not exist with the exact case is looked up
//     case-insensitively in its folder (the first match in folder order wins);
//     a component that matches nothing keeps its case, so new files are
//     created as named.
//
// Names that come from outside (a card, a file, a peer, the user) are joined
// to their folder with JoinNameInFolder, which refuses anything that could
// leave the folder. A name as a folder listing gave it is a host name, not a
// firmware path: it keeps its exact bytes (a backslash in it is part of the
// name) and never passes through the translation.
//
// Thread safety: the drive table is written at start-up, before threads run;
// the translation itself keeps no state.

#include <cstddef>
#include <string>

// Maps drive letter A..Z (either case) to a host folder; an empty folder
// restores the default (the current folder). False for anything else.
bool SetDriveFolder(char letter, const char* folder);

// The host path for a firmware path; an empty path stays empty.
std::string TranslateHostPath(const char* path);

// True when name, after backslashes become slashes, is a plain relative name
// that stays inside whatever folder it is joined to: not empty, not
// absolute, no drive letter, no "." or ".." component, no control
// character.
bool IsContainedName(const char* name);

// folder + name into out (backslashes in name become slashes), with one
// separator between them. False, and out cleared, when the name is not
// contained (IsContainedName) or the result does not fit outSize bytes with
// its terminating zero.
bool JoinNameInFolder(const char* folder, const char* name, char* out, size_t outSize);

// True when name is one entry of a host folder: not empty, no slash, not
// "." or "..". Its bytes are used as they are (backslashes included).
bool IsPlainHostName(const char* name);

// True when path lies inside folder, both resolved host paths (no links,
// "." or ".." left): path is below folder, not folder itself.
bool IsInsideFolder(const std::string& folder, const std::string& path);

// Case-insensitive wildcard match of a file name against a pattern of the
// unit's find calls: "*" any run, "?" one character; "*.*" matches every
// name, with or without a dot, as the unit's host did.
bool MatchFilePattern(const char* pattern, const char* name);
