#!/usr/bin/env bash
# Places the Debian font files under the face names the firmware opens, as
# symbolic links in a font folder (default: data/demo/fonts, the folder that
# data/demo/paths.ini names). No font file is ever kept in the repository.
#   scripts/install-fonts.sh [FONT_FOLDER]
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
folder="${1:-$here/../data/demo/fonts}"
mkdir -p "$folder"

# face name            Debian package          file in the package
faces=(
  "tahoma.ttf          fonts-dejavu-core       DejaVuSans.ttf"
  "tahomabd.ttf        fonts-dejavu-core       DejaVuSans-Bold.ttf"
  "simhei.ttf          fonts-droid-fallback    DroidSansFallbackFull.ttf"
  "BabelStoneHan.ttf   fonts-droid-fallback    DroidSansFallbackFull.ttf"
  "NanumGothic.ttf     fonts-nanum             NanumGothic.ttf"
)

status=0
for row in "${faces[@]}"; do
  read -r name package file <<<"$row"
  source="$(dpkg -L "$package" 2>/dev/null | grep -m1 "/$file\$" || true)"
  if [[ -z "$source" || ! -f "$source" ]]; then
    echo "install-fonts: $file of package $package is not installed; $name is left out" >&2
    status=1
    continue
  fi
  # A link already right is left alone: a unit may be opening it.
  [[ "$(readlink "$folder/$name" 2>/dev/null)" == "$source" ]] || ln -sfn "$source" "$folder/$name"
done
exit $status
