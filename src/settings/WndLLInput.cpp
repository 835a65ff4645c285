#include "settings/WndLLInput.h"

void tWndLLInput::Open(tWindow*, const tRef<tPackageGraphics>&, const tString& latitude,
                       const tString& longitude, const tRef<tLLEntryLink>& link) {
  AcceptLLInput(link, latitude, longitude);
}
