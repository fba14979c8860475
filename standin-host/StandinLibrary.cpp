// The stand-in host as an in-process server: what a client's COM runtime asks it for.
#include "standin-host/StandinObjects.h"

STDAPI DllGetClassObject(REFCLSID rclsid, REFIID riid, LPVOID* ppv)
{
    return QorZel::Standin::GetStandinClassObject(rclsid, riid, ppv);
}
