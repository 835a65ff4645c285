#include "groups/MenuServer.h"

void tMenuServer::CloseAllMenus() {}
