#!/usr/bin/env bash
# The compiler cache's view of the test programs' shared precompiled header,
# so that a clone in another folder takes their objects from the cache.
#
#   PchSum.sh make <tree root> <launcher and compiler command...>
#     makes the header, then writes beside it the checksum the cache hashes
#     in its place (pch_external_checksum): the header holds the folder of the
#     tree that made it, so the checksum covers what made it instead: the
#     command and every file it read, each with the tree's folder taken out,
#     and the compiler's version.
#   PchSum.sh use <tree root> <launcher and compiler command...>
#     compiles a source that takes the header: the header's name, which the
#     cache hashes as it stands, is given relative to the build folder.
set -euo pipefail
mode="$1"
root="$2"
shift 2

if [[ "$mode" == "use" ]]; then
  args=()
  for arg in "$@"; do
    if [[ "$arg" == "$PWD/"*.hxx ]]; then
      arg="${arg#"$PWD/"}"
    fi
    args+=("$arg")
  done
  exec "${args[@]}"
fi

"$@"
out=""
depfile=""
compiler=""
args=("$@")
for ((i = 0; i < ${#args[@]}; i++)); do
  case "${args[i]}" in
    -o) out="${args[i + 1]}" ;;
    -MF) depfile="${args[i + 1]}" ;;
    *clang++ | *clang | *g++ | *c++) [[ -z "$compiler" ]] && compiler="${args[i]}" ;;
  esac
done
if [[ -z "$out" || -z "$depfile" || -z "$compiler" ]]; then
  exit 0
fi
{
  printf '%s\n' "${args[@]//"$root"/@ROOT@}"
  "$compiler" --version
  # The dependency file: the header's target, then every file it read.
  sed -e 's/\\$//' -e 's/^[^:]*: *//' "$depfile" | tr ' ' '\n' | sed '/^$/d' | while read -r file; do
    printf '%s\n' "${file//"$root"/@ROOT@}"
    cat "$file"
  done
} | sha256sum >"$out.sum.new"
mv "$out.sum.new" "$out.sum"
