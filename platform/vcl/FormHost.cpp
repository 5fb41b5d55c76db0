/*
 * Registers the latest constructed host for Current(), which needs one alive.
 */
#include "vcl/FormHost.h"

namespace {
TFormHost* TheHost = nullptr;
} // namespace

TFormHost::TFormHost() {
    TheHost = this;
}

TFormHost::~TFormHost() {
    if (TheHost == this) TheHost = nullptr;
}

TFormHost& TFormHost::Current() {
    return *TheHost;
}
