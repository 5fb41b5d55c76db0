#pragma once
// Work that leaves something half made while it runs (a copy being written) names what is to be undone should
// the process end in its middle without coming back to it: a window system's library may end the program from
// inside one of its calls (older Xlib, once the display's connection is lost).

#include <functional>

// Undoes what the work in progress named, the innermost first, and ends the process with Code at once. No
// destructor runs: the frames of that work, and the objects they use, are still below the caller.
[[noreturn]] void EndAbruptly(int Code);

class TUndoAtAbruptEnd {
  public:
    explicit TUndoAtAbruptEnd(std::function<void()> Undo);
    ~TUndoAtAbruptEnd();
    TUndoAtAbruptEnd(const TUndoAtAbruptEnd&) = delete;
    TUndoAtAbruptEnd& operator=(const TUndoAtAbruptEnd&) = delete;

  private:
    friend void EndAbruptly(int Code);
    std::function<void()> FUndo;
    TUndoAtAbruptEnd* FOuter;
};
