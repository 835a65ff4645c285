/*
 * Derives folder and storage device from the log name's text alone; only the existence check asks
 * the host, through the drive mapping that MapCardDrive sets.
 */
#include "events/SonarLogSettings.h"

#include <algorithm>
#include <string>

#include "kernel/PathsConfig.h"
#include "platform/HostFileIo.h"
#include "platform/HostPath.h"

tString tSonarLogSettings::GetFolderName() const {
  const int32_t cut = std::max(FileName.FindLastChar('\\'), FileName.FindLastChar('/'));
  if (cut < 0) return tString();
  // The end index is inclusive, so the separator is dropped: "D:\Chart.sl2" cuts at 2 and gives
  // "D:".
  return FileName.SubString(0, cut - 1);
}

bool tSonarLogSettings::FileExists() const {
  if (FileName.IsEmpty()) return false;
  const std::string path = TranslateHostPath(FileName.ToUtf8().Get());
  tHostFileStatus status;
  return !path.empty() && HostGetFileStatus(path.c_str(), status);
}

int32_t tSonarLogSettings::GetCardDevice() const {
  if (FileName.Length() < 3 || FileName.CodeAt(1) != ':' || FileName.CodeAt(2) != '\\') return 0;
  uint16_t letter = FileName.CodeAt(0);
  // Both cases give one device: 'd' becomes 'D', and 68 - 65 is 3.
  if (letter >= 'a' && letter <= 'z') letter = uint16_t(letter - 'a' + 'A');
  return int32_t(letter) - 'A';
}

void MapCardDrive() { SetDriveFolder(kCardDriveLetter, GetCard0Directory()); }
