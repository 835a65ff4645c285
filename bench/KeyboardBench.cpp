// The on-screen keyboard's costs on the presented screen canvas: building
// the window (its 50 buttons, the grid search and the links, the stored
// layout read), a character key pressed and the window painted and
// presented (against BM_ArrowPressToScreen of WindowKeysBench), and the
// character map's full drawing of 256 cells (against BM_TextScreenWarm of
// FontTextBench).

#include <benchmark/benchmark.h>

#include "DialogBenchSupport.h"
#include "settings/WndCharacterMap.h"
#include "settings/WndKeyboard.h"

namespace {

struct tKeyboardBench : tDialogBenchScreen {
  tKeyboardBench() : tDialogBenchScreen("/tmp/keyboardbenchXXXXXX", nullptr) {}

  tRef<tWndKeyboard> Keyboard(const char* text) {
    return tRef<tWndKeyboard>::New(Line.Get(), tString(text), tRef<tKeyboardLink>(), tString("Name"),
                                   int16_t(20));
  }
};

int16_t ButtonOf(const tWndKeyboard& keyboard, char qwerty) {
  for (const tKeyRecord& key : keyboard.Keys())
    if (key.Characters[0] == qwerty) return key.Button;
  return -1;
}

void Press(tWindow& window, int32_t press) {
  window.HandleCommand(press, 0, 0);
  window.HandleCommand(press + 1, 0, 0);
}

void BM_KeyboardConstruct(benchmark::State& state) {
  static tKeyboardBench bench;
  for (auto _ : state) {
    tRef<tWndKeyboard> keyboard = bench.Keyboard("Buoy 7");
    benchmark::DoNotOptimize(keyboard.Get());
  }
  if (bench.Keyboard("").Get()->ControlCount != tWndKeyboard::kCancel + 1)
    state.SkipWithError("the key grid was not built");
}
BENCHMARK(BM_KeyboardConstruct)->Unit(benchmark::kMicrosecond);

// ENTER on a character key, then on Backspace, each painted and presented:
// the text grows and shrinks by one unit, so every iteration does the same.
// The paint is the one the group manager gives the keyboard redrawn alone
// over an unchanged screen: only what the key changed is drawn.
void BM_KeyboardKeyToScreen(benchmark::State& state) {
  static tKeyboardBench bench;
  tRef<tWndKeyboard> keyboard = bench.Keyboard("Buoy 7");
  tWndKeyboard& k = *keyboard.Get();
  bench.OpenPaintPresent(k);
  k.SetCursor(4);
  const int16_t keyA = ButtonOf(k, 'A');
  bool typing = true;
  for (auto _ : state) {
    k.FocusControl(typing ? keyA : tWndKeyboard::kBackspace);
    Press(k, kCommandEnterPress);
    k.HandleCommand(kCommandPaintFocusedPainting, 0, 0);
    tInterfaceGraphics().Present(bench.Screen);
    typing = !typing;
  }
  if (k.GetEnteredText().Length() < 6) state.SkipWithError("the keys did not type");
}
BENCHMARK(BM_KeyboardKeyToScreen)->Unit(benchmark::kMicrosecond);

// RIGHT along the digit row and back, each step painted and presented: the
// focus moves with the help line rewritten, as the arrow benchmark does;
// the two keys the focus moves between are drawn again.
void BM_KeyboardArrowToScreen(benchmark::State& state) {
  static tKeyboardBench bench;
  tRef<tWndKeyboard> keyboard = bench.Keyboard("Buoy 7");
  tWndKeyboard& k = *keyboard.Get();
  bench.OpenPaintPresent(k);
  k.FocusControl(ButtonOf(k, '1'));
  bool right = true;
  int32_t steps = 0;
  for (auto _ : state) {
    Press(k, right ? kCommandRightPress : kCommandLeftPress);
    k.HandleCommand(kCommandPaintFocusedPainting, 0, 0);
    tInterfaceGraphics().Present(bench.Screen);
    if (++steps == 8) {
      steps = 0;
      right = !right;
    }
  }
}
BENCHMARK(BM_KeyboardArrowToScreen)->Unit(benchmark::kMicrosecond);

void CharacterMapDraw(benchmark::State& state, uint8_t set) {
  static tKeyboardBench bench;
  tInt32Pair id = kCharacterMapWindow;
  tWindowCreationRecord record;
  record.ResourceId = &id;
  record.Width = 800;
  record.Height = 480;
  record.Graphics = bench.Line->Graphics;
  tRef<tWndCharacterMap> map = tRef<tWndCharacterMap>::New(record);
  map->HandleCommand(kCommandOpen, 0, 0);
  map->CharacterSet = set;
  for (auto _ : state) map->Draw();
}

// Latin letters, the busiest set of the demo fonts.
void BM_CharacterMapDrawSet0(benchmark::State& state) { CharacterMapDraw(state, 0); }
BENCHMARK(BM_CharacterMapDrawSet0)->Unit(benchmark::kMicrosecond);

void BM_CharacterMapDrawSet4(benchmark::State& state) { CharacterMapDraw(state, 4); }
BENCHMARK(BM_CharacterMapDrawSet4)->Unit(benchmark::kMicrosecond);

}  // namespace
