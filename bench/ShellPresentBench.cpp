// The screen's way from a finished frame to the window, per frame: the copy
// into the screen bitmap (PresentFrame), the upload into the RGB555 screen
// texture with the paint of the skin window (skin mode and stretch mode),
// the paint of the whole window after an expose, and the PNG of a screen
// copy. Runs on SDL's dummy video driver unless SDL_VIDEODRIVER says
// otherwise (x11 under Xvfb, with SDL_RENDER_DRIVER naming a renderer).

#include <benchmark/benchmark.h>

#include <time.h>

#include <cstdlib>
#include <vector>

#include "device/Clipboard.h"
#include "device/ScreenPresent.h"
#include "shell/SkinWindow.h"

namespace {

std::vector<uint16_t> TestFrame() {
  std::vector<uint16_t> frame(kFramePixelCount);
  for (int32_t i = 0; i < kFramePixelCount; ++i) frame[size_t(i)] = uint16_t((i * 7 + i / 800 * 13) & 0x7FFF);
  return frame;
}

// CPU time of the whole process: a renderer may do its work on threads of
// its own (Mesa's llvmpipe), which the benchmark's own CPU column misses.
double ProcessCpuMs() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

void ReportProcessCpu(benchmark::State& state, double startMs) {
  state.counters["process_cpu_ms"] =
      state.iterations() ? (ProcessCpuMs() - startMs) / double(state.iterations()) : 0.0;
}

tSkinWindow* Window(bool stretch) {
  static tSkinWindow* window = [] {
    setenv("SDL_VIDEODRIVER", std::getenv("SDL_VIDEODRIVER") ? std::getenv("SDL_VIDEODRIVER") : "dummy", 1);
    auto* w = new tSkinWindow;
    w->Create(tSkinWindowOptions{"Bench", "/tmp/shell-bench-position.ini"});
    return w;
  }();
  if (bool(window->StretchMode) != stretch) {
    window->ToggleDisplayMode();
    if (stretch) window->Host.Resize(1728, 1036);
  }
  return window;
}

void BM_PresentFrameCopy(benchmark::State& state) {
  CreateScreenBuffer();
  std::vector<uint16_t> frame = TestFrame();
  const uint16_t* pixels = frame.data();
  for (auto _ : state) {
    PresentFrame(&pixels);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * kFramePixelCount * 2);
}
BENCHMARK(BM_PresentFrameCopy);

// A presented frame on its way to the window: the copy, the wake it posts
// and the paint that wake asks for, as the event loop runs them.
void PresentAndPaint(benchmark::State& state, bool stretch) {
  tSkinWindow* window = Window(stretch);
  std::vector<uint16_t> frame = TestFrame();
  const uint16_t* pixels = frame.data();
  platform::tHostEvent event;
  while (window->Host.WaitEvent(event, 0)) window->HandleEvent(event);
  const double start = ProcessCpuMs();
  for (auto _ : state) {
    PresentFrame(&pixels);
    while (window->Host.WaitEvent(event, 0)) window->HandleEvent(event);
  }
  ReportProcessCpu(state, start);
}

void BM_PresentAndPaintSkinMode(benchmark::State& state) { PresentAndPaint(state, false); }
BENCHMARK(BM_PresentAndPaintSkinMode)->Unit(benchmark::kMillisecond);

// The paint of the whole window, as after the window system exposed it.
void BM_ExposedPaintSkinMode(benchmark::State& state) {
  tSkinWindow* window = Window(false);
  platform::tHostEvent exposed;
  exposed.Kind = platform::eHostEvent::Exposed;
  const double start = ProcessCpuMs();
  for (auto _ : state) window->HandleEvent(exposed);
  ReportProcessCpu(state, start);
}
BENCHMARK(BM_ExposedPaintSkinMode)->Unit(benchmark::kMillisecond);

// The present path proper: copy, upload into the screen texture and the
// conversion to the window's pixels as the screen is drawn.
void BM_PresentUploadDrawScreen(benchmark::State& state) {
  tSkinWindow* window = Window(false);
  std::vector<uint16_t> frame = TestFrame();
  const uint16_t* pixels = frame.data();
  for (auto _ : state) {
    PresentFrame(&pixels);
    window->Host.UpdateScreenTexture(GetFrameBufferPixels(nullptr), FrameWidth * 2);
    window->Host.DrawScreen({kScreenLeft, kScreenTop, FrameWidth, FrameHeight});
  }
}
BENCHMARK(BM_PresentUploadDrawScreen)->Unit(benchmark::kMicrosecond);

// The conversion into the screen texture alone.
void BM_ScreenTextureUpload(benchmark::State& state) {
  tSkinWindow* window = Window(false);
  std::vector<uint16_t> frame = TestFrame();
  for (auto _ : state) window->Host.UpdateScreenTexture(frame.data(), FrameWidth * 2);
}
BENCHMARK(BM_ScreenTextureUpload)->Unit(benchmark::kMicrosecond);

// A key pressed and released for each iteration, the unit presenting the
// two frames in turn, as the event loop handles it.
void PressKeysOverFrames(benchmark::State& state, tSkinWindow* window, std::vector<uint16_t> (&frames)[2]) {
  platform::tHostEvent event;
  while (window->Host.WaitEvent(event, 0)) window->HandleEvent(event);
  platform::tHostEvent key;
  key.VirtualKey = 'M';
  const double start = ProcessCpuMs();
  int n = 0;
  for (auto _ : state) {
    key.Kind = platform::eHostEvent::KeyDown;
    window->HandleEvent(key);
    const uint16_t* pixels = frames[n++ & 1].data();
    PresentFrame(&pixels);
    while (window->Host.WaitEvent(event, 0)) window->HandleEvent(event);
    key.Kind = platform::eHostEvent::KeyUp;
    window->HandleEvent(key);
  }
  ReportProcessCpu(state, start);
}

// One screen change as a key makes it (MENU toggling its menu): the key's
// press, the new frame the group manager presents, the key's release; each
// as the event loop handles it. Counts the screen texture's uploads.
void BM_KeyPressScreenChange(benchmark::State& state) {
  tSkinWindow* window = Window(false);
  std::vector<uint16_t> frames[2] = {TestFrame(), TestFrame()};
  for (uint16_t& p : frames[1]) p = uint16_t(~p & 0x7FFF);
  const uint64_t uploads = window->Host.ScreenUploads();
  const uint64_t shown = window->Host.PresentedPixels();
  PressKeysOverFrames(state, window, frames);
  const double changes = state.iterations() ? double(state.iterations()) : 1.0;
  state.counters["uploads_per_change"] = double(window->Host.ScreenUploads() - uploads) / changes;
  state.counters["pixels_shown_per_change"] = double(window->Host.PresentedPixels() - shown) / changes;
}
BENCHMARK(BM_KeyPressScreenChange)->Unit(benchmark::kMillisecond);

// The same with a small change, as a menu opening or closing makes it: the
// two frames differ in a 240 x 300 area only, which is all that is
// converted, drawn and shown.
void BM_KeyPressSmallScreenChange(benchmark::State& state) {
  tSkinWindow* window = Window(false);
  std::vector<uint16_t> frames[2] = {TestFrame(), TestFrame()};
  for (int y = 100; y < 400; ++y)
    for (int x = 500; x < 740; ++x) frames[1][size_t(y * FrameWidth + x)] = 0x7FFF;
  const uint64_t converted = window->Host.UploadedPixels();
  const uint64_t shown = window->Host.PresentedPixels();
  PressKeysOverFrames(state, window, frames);
  const double changes = state.iterations() ? double(state.iterations()) : 1.0;
  state.counters["pixels_converted_per_change"] = double(window->Host.UploadedPixels() - converted) / changes;
  state.counters["pixels_shown_per_change"] = double(window->Host.PresentedPixels() - shown) / changes;
}
BENCHMARK(BM_KeyPressSmallScreenChange)->Unit(benchmark::kMillisecond);

void BM_PresentAndPaintStretchMode(benchmark::State& state) { PresentAndPaint(state, true); }
BENCHMARK(BM_PresentAndPaintStretchMode)->Unit(benchmark::kMillisecond);

void BM_ScreenCopyPng(benchmark::State& state) {
  std::vector<uint16_t> frame = TestFrame();
  std::vector<uint8_t> png;
  for (auto _ : state) {
    EncodeFramePng(frame.data(), png);
    benchmark::DoNotOptimize(png.data());
  }
}
BENCHMARK(BM_ScreenCopyPng)->Unit(benchmark::kMillisecond);

}  // namespace
