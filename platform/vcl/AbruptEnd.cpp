#include "vcl/AbruptEnd.h"

#include <cstdio>
#include <cstdlib>
#include <utility>

namespace {
TUndoAtAbruptEnd* Innermost = nullptr;
}

TUndoAtAbruptEnd::TUndoAtAbruptEnd(std::function<void()> Undo) : FUndo(std::move(Undo)), FOuter(Innermost) {
    Innermost = this;
}

TUndoAtAbruptEnd::~TUndoAtAbruptEnd() {
    Innermost = FOuter;
}

void EndAbruptly(int Code) {
    while (TUndoAtAbruptEnd* Undo = Innermost) {
        Innermost = Undo->FOuter; // an undo that ends the process in turn does not run twice
        try {
            Undo->FUndo();
        } catch (...) {
            // The rest is undone all the same.
        }
    }
    std::fflush(nullptr);
    std::_Exit(Code);
}
