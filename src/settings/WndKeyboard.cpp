#include "settings/WndKeyboard.h"

void tWndKeyboard::Open(const tKeyboardRequest& request) { Accept(request, request.Text); }

void tWndKeyboard::Accept(const tKeyboardRequest& request, const tString& text) {
  AcceptKeyboardText(request.Link, text, request.MaximumLength);
}
