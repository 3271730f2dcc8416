// The global object table.
#include "app/AppState.h"

TGlobalObjects& Globals()
{
    static TGlobalObjects globals;
    return globals;
}
