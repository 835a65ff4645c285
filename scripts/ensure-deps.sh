#!/usr/bin/env bash
# Installs whatever Debian package of scripts/packages.txt is missing.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
wanted=()
while read -r pkg; do
  [[ -z "$pkg" || "$pkg" == \#* ]] && continue
  wanted+=("$pkg")
done < "$here/packages.txt"
# One query for every package (each dpkg-query start costs several
# milliseconds); a package dpkg does not know is simply not listed.
declare -A installed=()
while IFS=$'\t' read -r pkg status; do
  [[ "$status" == "install ok installed" ]] && installed["$pkg"]=1
done < <(dpkg-query -W -f='${Package}\t${Status}\n' "${wanted[@]}" 2>/dev/null || true)
missing=()
for pkg in "${wanted[@]}"; do
  [[ -n "${installed[$pkg]:-}" ]] || missing+=("$pkg")
done
if ((${#missing[@]})); then
  echo "Installing missing packages: ${missing[*]}"
  sudo_cmd=()
  [[ $(id -u) -ne 0 ]] && sudo_cmd=(sudo)
  "${sudo_cmd[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
# The font faces the firmware opens, linked from the Debian font packages.
bash "$here/install-fonts.sh" || echo "ensure-deps: some font faces are missing; text falls back as far as it must" >&2
