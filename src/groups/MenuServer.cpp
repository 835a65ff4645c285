#include "groups/MenuServer.h"

void tMenuServer::CloseAllMenus() {}
void tMenuServer::ClearEntries() {}
