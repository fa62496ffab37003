// The shared library's exports, by the names a shell looks up.
#include "propsheet/server.h"

extern "C" __attribute__((visibility("default"))) HRESULT DllGetClassObject(const CLSID& clsid, const IID& iid,
                                                                           void** out) {
    return sheetGetClassObject(clsid, iid, out);
}

extern "C" __attribute__((visibility("default"))) HRESULT DllCanUnloadNow() {
    return sheetCanUnloadNow();
}
