#pragma once
// The object model: ownership, bound events, window messages, and the class registry of the layout reader.

#include "vcl/SysUtils.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class TObject {
  public:
    virtual ~TObject() = default;
};

class TPersistent : public TObject {};

// A component frees the components it owns, the last one first, when it is freed itself.
class TComponent : public TPersistent {
  public:
    explicit TComponent(TComponent* AOwner);
    ~TComponent() override;
    TComponent(const TComponent&) = delete;
    TComponent& operator=(const TComponent&) = delete;

    TComponent* Owner() const { return FOwner; }
    const AnsiString& Name() const { return FName; }
    void SetName(const AnsiString& Value) { FName = Value; }
    std::int32_t Tag() const { return FTag; }
    void SetTag(std::int32_t Value) { FTag = Value; }

    int ComponentCount() const { return static_cast<int>(FComponents.size()); }
    TComponent* Components(int Index) const { return FComponents[Index]; }
    TComponent* FindComponent(const AnsiString& AName) const;

    void InsertComponent(TComponent* C);
    // Frees every owned component, the last one first.
    void DestroyComponents();
    void RemoveComponent(TComponent* C);

  private:
    TComponent* FOwner = nullptr;
    AnsiString FName;
    std::int32_t FTag = 0;
    std::vector<TComponent*> FComponents;
};

// An event with the object that handles it: `OnClick = TNotifyEvent::Bind(this, &TForm1::Button1Click)`.
// An empty event is not assigned and calling it does nothing.
class TNotifyEvent {
  public:
    TNotifyEvent() = default;
    template <class T> static TNotifyEvent Bind(T* Object, void (T::*Method)(TObject*)) {
        TNotifyEvent E;
        E.FObject = Object;
        E.FCall = [Object, Method](TObject* Sender) { (Object->*Method)(Sender); };
        return E;
    }
    explicit operator bool() const { return static_cast<bool>(FCall); }
    void operator()(TObject* Sender) const {
        if (FCall) FCall(Sender);
    }
    const void* Object() const { return FObject; }

  private:
    const void* FObject = nullptr;
    std::function<void(TObject*)> FCall;
};

// A window message as the toolkit's controls receive it, with Windows' numbers and packing.
struct TMessage {
    unsigned Msg = 0;
    std::intptr_t WParam = 0;
    std::intptr_t LParam = 0;
    std::intptr_t Result = 0;
};

// Windows' own numbers; windows.h may have defined them already.
#ifndef WM_CANCELMODE
constexpr unsigned WM_CANCELMODE = 0x001F;
#endif
#ifndef WM_KEYDOWN
constexpr unsigned WM_KEYDOWN = 0x0100;
#endif
#ifndef WM_MOUSEMOVE
constexpr unsigned WM_MOUSEMOVE = 0x0200;
#endif
#ifndef WM_LBUTTONDOWN
constexpr unsigned WM_LBUTTONDOWN = 0x0201;
#endif
#ifndef WM_LBUTTONUP
constexpr unsigned WM_LBUTTONUP = 0x0202;
#endif
#ifndef WM_LBUTTONDBLCLK
constexpr unsigned WM_LBUTTONDBLCLK = 0x0203;
#endif
#ifndef WM_RBUTTONDOWN
constexpr unsigned WM_RBUTTONDOWN = 0x0204;
#endif
#ifndef WM_RBUTTONUP
constexpr unsigned WM_RBUTTONUP = 0x0205;
#endif
#ifndef WM_RBUTTONDBLCLK
constexpr unsigned WM_RBUTTONDBLCLK = 0x0206;
#endif
#ifndef WM_MBUTTONDOWN
constexpr unsigned WM_MBUTTONDOWN = 0x0207;
#endif
#ifndef WM_MBUTTONUP
constexpr unsigned WM_MBUTTONUP = 0x0208;
#endif
#ifndef WM_MBUTTONDBLCLK
constexpr unsigned WM_MBUTTONDBLCLK = 0x0209;
#endif
constexpr unsigned CM_MOUSEENTER = 0xB013;
constexpr unsigned CM_MOUSELEAVE = 0xB014;

// Pointer positions travel in LParam as two signed 16-bit halves, as on Windows.
constexpr std::intptr_t MakeMouseLParam(int X, int Y) {
    return static_cast<std::intptr_t>((static_cast<std::uint32_t>(static_cast<std::uint16_t>(Y)) << 16) |
                                      static_cast<std::uint16_t>(X));
}
constexpr int MouseX(std::intptr_t LParam) {
    return static_cast<std::int16_t>(LParam & 0xFFFF);
}
constexpr int MouseY(std::intptr_t LParam) {
    return static_cast<std::int16_t>((LParam >> 16) & 0xFFFF);
}
