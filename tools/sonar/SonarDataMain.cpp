// Writes the sonar module's recording of the default scene:
//   sonardata <path of data_sonar2.bin>
// or the seed corpus of the link's fuzz target:
//   sonardata --seeds fuzz/corpus
// A seed is two bytes (the chunk sizes' seed, then the options: bit 0 a log
// replayed, bits 1..2 the transducer) and the link's bytes.

#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "SonarStreamWriter.h"

namespace {

void Append(tSonarBytes& to, const tSonarBytes& from) {
  for (uint8_t byte : from) to.push_back(byte);
}

// Frames a hostile link might carry: junk, a doubled sync byte, a header
// whose check fails with a good frame from its third byte, a bad CRC hiding
// a good frame, an empty frame, an unknown id, short payloads, limits out of
// order.
tSonarBytes HostileStream() {
  tSonarScene scene;
  const tSonarBytes settings = SonarSettingsPayload(scene);
  tSonarBytes s = {0x00, 0x13, 0xA5, 0x11, 0x5A, 0xA5};
  s.push_back(0xA5);
  Append(s, SonarFrame(4, settings));
  s.push_back(0xA5);
  s.push_back(0x5A);
  Append(s, SonarFrame(4, settings));  // its A5 5A are the bad header's type and check
  tSonarBytes hiding = {0x10, 0x20};
  Append(hiding, SonarFrame(4, settings));
  const tSonarBytes bad = SonarFrame(4, hiding, 0xFFFF);
  Append(s, bad);
  Append(s, SonarFrame(7, {}));
  Append(s, SonarFrame(9, {1, 2, 3}));
  Append(s, SonarFrame(4, tSonarBytes(settings.begin(), settings.begin() + 60)));
  Append(s, SonarFrame(1, tSonarBytes(settings.begin(), settings.end())));
  tSonarScene reversed;
  reversed.UpperLimit = 20.0f;
  reversed.LowerLimit = 10.0f;
  Append(s, SonarFrame(4, SonarSettingsPayload(reversed)));
  return s;
}

bool gFailed = false;

void Seed(const std::string& folder, const char* name, uint8_t chunks, uint8_t options,
          const tSonarBytes& stream) {
  tSonarBytes bytes = {chunks, options};
  Append(bytes, stream);
  if (!WriteSonarFile(folder + "/" + name, bytes)) {
    std::fprintf(stderr, "sonardata: cannot write %s/%s\n", folder.c_str(), name);
    gFailed = true;
  }
}

int WriteSeeds(const std::string& corpus) {
  const std::string folder = corpus + "/SonarLinkFuzz";
  mkdir(folder.c_str(), 0755);
  tSonarScene scene;
  scene.Pings = 2;
  scene.SettingsEvery = 1;
  Seed(folder, "pings", 3, 0, WriteSonarStream(scene));
  Seed(folder, "pings-10k-thermistor", 200, 4, WriteSonarStream(scene));
  scene.PrimaryActive = false;
  scene.Pings = 1;
  scene.TemperatureStatus = 0x10;
  Seed(folder, "secondary", 77, 2, WriteSonarStream(scene));
  Seed(folder, "replayed", 5, 1, WriteSonarStream(scene));
  Seed(folder, "hostile", 1, 0, HostileStream());
  Seed(folder, "hostile-large-chunks", 250, 6, HostileStream());
  return gFailed ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], "--seeds") == 0) return WriteSeeds(argv[2]);
  if (argc != 2) {
    std::fprintf(stderr, "usage: sonardata <file> | sonardata --seeds <corpus folder>\n");
    return 2;
  }
  if (!WriteSonarFile(argv[1], WriteSonarStream(tSonarScene()))) {
    std::fprintf(stderr, "sonardata: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
