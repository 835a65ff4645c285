#!/usr/bin/env bash
# The checks a translation must pass, in one command: writes the translation
# files from tools/phrases/<Language>.txt (the update-translations target),
# builds the test programs that hold checks over the shipped languages (the
# tests instantiated as "Translations"), runs them for the languages named
# (every shipped language when none is) and lists each text that does not
# fit where it is shown, with its phrase id, its width and its room.
#   scripts/check-translations.sh [LANGUAGE ...]   e.g. scripts/check-translations.sh French Greek
# LANGUAGE is a name of the language table (French, UK_English, ...). The
# build tree is build-release/ (FW_BUILD_DIR=<dir> for another); a missing
# one is configured as the plain Release tree. The full output is kept in
# <build tree>/translation-checks.log.
set -uo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${FW_BUILD_DIR:-$root/build-release}"
log="$build/translation-checks.log"

if [[ ! -f "$build/build.ninja" ]]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null || exit 2
fi

# The test folders whose sources instantiate checks over the languages.
mapfile -t folders < <(grep -rl 'INSTANTIATE_TEST_SUITE_P(Translations' "$root/tests" |
  sed "s|^$root/tests/||; s|/.*||" | sort -u)
programs=()
for folder in "${folders[@]}"; do programs+=("test_$folder"); done

echo "Building update-translations ${programs[*]} in $build ..."
if ! cmake --build "$build" -j4 --target update-translations "${programs[@]}" >"$log" 2>&1; then
  grep -E "error|: phrase " "$log" | head -40
  echo "The build failed; see $log"
  exit 2
fi

filter="Translations/*"
if (($#)); then
  filter=""
  for language in "$@"; do
    if ! grep -q "\"$language\"" "$root/src/kernel/Phrase.cpp"; then
      echo "$language is not a language of the unit's table (src/kernel/Phrase.cpp)"
      exit 2
    fi
    if ! ls "$root/data/demo/translations/${language}"Velto-7.target >/dev/null 2>&1; then
      echo "$language has no translation file: tools/phrases/$language.txt is missing or not listed in tools/phrases/CMakeLists.txt"
      exit 2
    fi
    filter+="${filter:+:}Translations/*/$language:Translations/*/${language}_*"
  done
fi

status=0
for folder in "${folders[@]}"; do
  (cd "$build/tests/$folder" &&
    SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy "$build/bin/test_$folder" --gtest_filter="$filter") >>"$log" 2>&1 ||
    status=1
done

# The lines a translator acts on: "<Language>, phrase <id>: ..." from the
# fit checks and the file checks, once each.
grep -E '^[A-Za-z_]+, (phrases? [0-9]|a text made of phrases|the file)' "$log" | sort -u
if ((status)); then
  echo
  echo "Failed checks:"
  grep -E '^\[  FAILED  \] Translations/' "$log" | sed 's/,.*//' | sort -u
  echo "Everything the checks printed is in $log"
  exit 1
fi
echo "Every check passed for ${*:-every shipped language}."
