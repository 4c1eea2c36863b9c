// The built-in controls: text and group statics, bitmaps, push buttons, check boxes,
// radio buttons and entry fields. Their procedures answer the control messages; the user
// actions below change their state and tell the owner as the window system does (a push
// button posts WM_COMMAND, a check box or radio button sends WM_CONTROL with BN_CLICKED,
// an entry field sends EN_CHANGE, EN_SETFOCUS and EN_KILLFOCUS).
//
// Sections: classes and kinds; text and check state; procedures; user actions; focus.
#include "platform/pm/pm_internal.h"

namespace quince::pm {

namespace {

constexpr char kDragSourceClass[] = "#DragSource";

// The number of characters of a UTF-8 text, and the text cut after `limit` of them.
std::string CutToCharacters(const std::string& text, std::size_t limit) {
  std::size_t characters = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // A UTF-8 byte of the form 10xxxxxx continues a character, so only the other bytes count as a
    // new one. With a limit of 2, "aéb" (four bytes) is cut at index 3, where the third character
    // starts, which keeps both bytes of "é". A limit of 0 gives an empty text.
    if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
      if (characters == limit) return text.substr(0, i);
      ++characters;
    }
  }
  return text;
}

// Sends rather than posts, so the owner's procedure has run by the time this returns and may have
// changed or destroyed the control. Callers therefore notify last, or look the control up again by
// handle afterwards.
void NotifyOwner(Window& control, os2::USHORT code) {
  Window* owner = Find(control.owner);
  if (owner == nullptr) return;
  Send(*owner, os2::WM_CONTROL, os2::MPFROM2SHORT(control.id, code), os2::MPFROMHWND(control.handle));
}

// The radio buttons of the control's group: the run of radio buttons among its siblings
// that holds it, a WS_GROUP button starting a new run.
std::vector<Window*> RadioGroupOf(Window& radio) {
  std::vector<Window*> group;
  Window* parent = Find(radio.parent);
  if (parent == nullptr) return {&radio};
  bool holdsRadio = false;
  for (os2::HWND handle : parent->children) {
    Window* sibling = Find(handle);
    if (sibling == nullptr) continue;
    const bool isRadio = sibling->kind == WindowKind::kRadioButton;
    // Both a WS_GROUP button and a sibling that is no radio button end the current run. For the
    // siblings A (WS_GROUP), B, C (WS_GROUP), D and the radio D, the run {A, B} is dropped at C
    // because D was not in it, and {C, D} is returned after the loop. For the radio B, the
    // function returns {A, B} on reaching C.
    if (!isRadio || (sibling->style & os2::WS_GROUP) != 0) {
      if (holdsRadio) return group;
      group.clear();
    }
    if (isRadio) {
      group.push_back(sibling);
      if (sibling == &radio) holdsRadio = true;
    }
  }
  return group;
}

os2::MRESULT ButtonProcedure(os2::HWND handle, os2::ULONG message, os2::MPARAM mp1,
                             os2::MPARAM mp2) {
  Window* button = Find(handle);
  if (button == nullptr) return 0;
  switch (message) {
    case os2::BM_SETCHECK: {
      // The reply is the state before the change, so it has to be read before SetCheckOf
      // overwrites it. The message sends no BN_CLICKED and leaves the other radio buttons of the
      // group as they are.
      const os2::USHORT previous = button->checkState;
      SetCheckOf(*button, os2::SHORT1FROMMP(mp1));
      return previous;
    }
    case os2::BM_QUERYCHECK:
      return button->checkState;
    case os2::BM_CLICK:
      UserClicked(*button);
      return 0;
    case os2::BM_SETDEFAULT:
      // Changes the flag of this button only. If several buttons carry BS_DEFAULT, the Enter key
      // in a dialog goes to the first enabled one in child order.
      if (os2::SHORT1FROMMP(mp1) != 0) {
        button->style |= os2::BS_DEFAULT;
      } else {
        button->style &= ~os2::BS_DEFAULT;
      }
      return 1;
    case os2::WM_CHAR:
      if ((os2::SHORT1FROMMP(mp1) & os2::KC_VIRTUALKEY) != 0 &&
          os2::SHORT2FROMMP(mp2) == os2::VK_SPACE) {
        UserClicked(*button);
        return 1;
      }
      return os2::WinDefWindowProc(handle, message, mp1, mp2);
    default:
      return os2::WinDefWindowProc(handle, message, mp1, mp2);
  }
}

os2::MRESULT EntryProcedure(os2::HWND handle, os2::ULONG message, os2::MPARAM mp1,
                            os2::MPARAM mp2) {
  Window* entry = Find(handle);
  if (entry == nullptr) return 0;
  switch (message) {
    case os2::EM_SETTEXTLIMIT:
      // The limit is stored before the text is cut because SetTextOf cuts to textLimit again. It
      // counts characters, not bytes.
      entry->textLimit = os2::SHORT1FROMMP(mp1);
      if (const std::string cut = CutToCharacters(entry->text, entry->textLimit); cut != entry->text) {
        SetTextOf(*entry, cut, true);
      }
      // Called even when nothing was cut, since the limit itself has changed.
      Ops().textChanged(*entry);
      return 1;
    // Reading the flag clears it: a second query answers 0 until SetTextOf stores a different
    // text.
    case os2::EM_QUERYCHANGED: {
      const bool changed = entry->changed;
      entry->changed = false;
      return changed ? 1 : 0;
    }
    case os2::EM_SETREADONLY:
      entry->readOnly = os2::SHORT1FROMMP(mp1) != 0;
      Ops().enabledChanged(*entry);
      return 1;
    case os2::EM_QUERYREADONLY:
      return entry->readOnly ? 1 : 0;
    case os2::WM_CHAR: {
      const os2::USHORT flags = os2::SHORT1FROMMP(mp1);
      const os2::USHORT character = os2::SHORT1FROMMP(mp2);
      // Accepts printable ASCII, 0x20 to 0x7E, without Ctrl or Alt, so the character fits in one
      // UTF-8 byte and the cast loses nothing. It is added at the end of the text. At a limit of
      // 3, typing "d" after "abc" is cut back to "abc", which SetTextOf sees as no change, so no
      // EN_CHANGE follows.
      if ((flags & (os2::KC_CTRL | os2::KC_ALT)) == 0 && (flags & os2::KC_CHAR) != 0 &&
          character >= 0x20 && character < 0x7F) {
        UserEdited(*entry, entry->text + static_cast<char>(character));
        return 1;
      }
      if ((flags & os2::KC_VIRTUALKEY) != 0 && os2::SHORT2FROMMP(mp2) == os2::VK_BACKSPACE) {
        // Removes one whole character rather than one byte: the loop drops the continuation bytes
        // and the pop after it drops the lead byte. For "é" (C3 A9) the loop takes A9 and the pop
        // takes C3. On an empty text UserEdited gets the same empty text and nothing changes.
        std::string text = entry->text;
        while (!text.empty() && (static_cast<unsigned char>(text.back()) & 0xC0) == 0x80) text.pop_back();
        if (!text.empty()) text.pop_back();
        UserEdited(*entry, text);
        return 1;
      }
      return os2::WinDefWindowProc(handle, message, mp1, mp2);
    }
    default:
      return os2::WinDefWindowProc(handle, message, mp1, mp2);
  }
}

os2::MRESULT StaticProcedure(os2::HWND handle, os2::ULONG message, os2::MPARAM mp1,
                             os2::MPARAM mp2) {
  Window* control = Find(handle);
  if (control == nullptr) return 0;
  if (message == os2::SM_SETHANDLE) {
    control->bitmapId = os2::LONGFROMMP(mp1);
    Ops().textChanged(*control);
    return 1;
  }
  return os2::WinDefWindowProc(handle, message, mp1, mp2);
}

// Must be called with State().lock held, as RegisterBuiltInClasses does. An entry already stored
// under the name is overwritten.
void AddBuiltInClass(const char* name, os2::PFNWP procedure) {
  WindowClass& entry = State().classes[name];
  entry.name = name;
  entry.procedure = procedure;
  entry.builtIn = true;
}

}  // namespace

// Defined in drag.cpp. The declaration stands outside the unnamed namespace because it needs
// external linkage to refer to that definition.
os2::MRESULT DragSourceProcedure(os2::HWND, os2::ULONG, os2::MPARAM, os2::MPARAM);

// ---- Classes and kinds ---------------------------------------------------------------

void RegisterBuiltInClasses() {
  std::lock_guard guard(State().lock);
  AddBuiltInClass(os2::WC_FRAME, FrameProcedure);
  AddBuiltInClass(os2::WC_BUTTON, ButtonProcedure);
  AddBuiltInClass(os2::WC_STATIC, StaticProcedure);
  AddBuiltInClass(os2::WC_ENTRYFIELD, EntryProcedure);
  AddBuiltInClass(os2::WC_MENU, os2::WinDefWindowProc);
  AddBuiltInClass(kDragSourceClass, DragSourceProcedure);
}

// The automatic and plain variants of a button share one kind, so code that must tell them apart,
// such as UserClicked, looks at the style bits again. Button and static styles that are not listed
// count as push buttons and texts.
WindowKind KindOfControl(const std::string& className, os2::ULONG style) {
  if (className == os2::WC_BUTTON) {
    switch (style & os2::BS_KIND_MASK) {
      case os2::BS_CHECKBOX:
      case os2::BS_AUTOCHECKBOX:
        return WindowKind::kCheckBox;
      case os2::BS_RADIOBUTTON:
      case os2::BS_AUTORADIOBUTTON:
        return WindowKind::kRadioButton;
      default:
        return WindowKind::kPushButton;
    }
  }
  if (className == os2::WC_STATIC) {
    switch (style & os2::SS_KIND_MASK) {
      case os2::SS_GROUPBOX:
        return WindowKind::kGroupBox;
      case os2::SS_BITMAP:
      case os2::SS_ICON:
        return WindowKind::kBitmap;
      default:
        return WindowKind::kText;
    }
  }
  if (className == os2::WC_ENTRYFIELD) return WindowKind::kEntry;
  if (className == os2::WC_FRAME) return WindowKind::kFrame;
  if (className == os2::WC_MENU) return WindowKind::kMenu;
  if (className == kDragSourceClass) return WindowKind::kDragSource;
  return WindowKind::kPlain;
}

// ---- Text and check state ------------------------------------------------------------

void SetTextOf(Window& window, std::string text, bool notify) {
  // Cut before the comparison, so that input beyond the limit counts as no change.
  if (window.kind == WindowKind::kEntry) text = CutToCharacters(text, window.textLimit);
  if (text == window.text) return;
  window.text = std::move(text);
  Ops().textChanged(window);
  if (window.kind == WindowKind::kEntry) {
    window.changed = true;
    // The owner hears last, when the text, the backend and the changed flag already agree, because
    // its handler may read the entry, set another text or destroy it.
    if (notify) NotifyOwner(window, os2::EN_CHANGE);
  }
}

void SetCheckOf(Window& window, os2::USHORT state) {
  // An unchanged state causes no backend call. The owner is not told here at all; UserClicked
  // sends BN_CLICKED itself, whether or not the state changed.
  if (window.checkState == state) return;
  window.checkState = state;
  Ops().checkChanged(window);
}

// ---- User actions --------------------------------------------------------------------

void UserClicked(Window& control) {
  if ((control.style & os2::WS_DISABLED) != 0) return;
  // Moving the focus sends messages, and a handler may destroy the control. The handle is kept and
  // looked up again because the reference could be dangling by then.
  const os2::HWND handle = control.handle;
  SetFocusTo(&control, false);
  Window* button = Find(handle);
  if (button == nullptr) return;
  switch (button->kind) {
    case WindowKind::kPushButton:
      if (Window* owner = Find(button->owner)) {
        if ((button->style & os2::BS_HELP) != 0) {
          Post(*owner, os2::WM_HELP, os2::MPFROMSHORT(button->id),
               os2::MPFROM2SHORT(os2::CMDSRC_PUSHBUTTON, 0));
        } else {
          Post(*owner, os2::WM_COMMAND, os2::MPFROMSHORT(button->id),
               os2::MPFROM2SHORT(os2::CMDSRC_PUSHBUTTON, 0));
        }
      }
      return;
    case WindowKind::kCheckBox:
      if ((button->style & os2::BS_KIND_MASK) == os2::BS_AUTOCHECKBOX) {
        // Any state other than 0 goes to 0, so 2 becomes 0, not 1. A button without the automatic
        // style keeps its state here, and its owner sets it in answer to BN_CLICKED.
        SetCheckOf(*button, button->checkState != 0 ? 0 : 1);
      }
      NotifyOwner(*button, os2::BN_CLICKED);
      return;
    case WindowKind::kRadioButton:
      if ((button->style & os2::BS_KIND_MASK) == os2::BS_AUTORADIOBUTTON) {
        // Clicking B in the group A, B, C leaves the states 0, 1, 0. The mates change without a
        // notification of their own; the owner gets one BN_CLICKED, from the clicked button.
        for (Window* mate : RadioGroupOf(*button)) SetCheckOf(*mate, mate == button ? 1 : 0);
      }
      NotifyOwner(*button, os2::BN_CLICKED);
      return;
    default:
      return;
  }
}

// Takes the complete new text, not just the typed part. The read-only and disabled checks stand
// here and not in SetTextOf, so the program can still set the text of an entry that the user
// cannot edit.
void UserEdited(Window& entry, const std::string& text) {
  if (entry.kind != WindowKind::kEntry || entry.readOnly ||
      (entry.style & os2::WS_DISABLED) != 0) {
    return;
  }
  SetTextOf(entry, text, true);
}

// Passing true keeps SetFocusTo from calling the backend's focusChanged.
void UserFocused(Window& control) { SetFocusTo(&control, true); }

// ---- Focus ---------------------------------------------------------------------------

void SetFocusTo(Window* window, bool fromUser) {
  PmState& state = State();
  if (window == nullptr || state.focus == window->handle) return;
  const os2::HWND gaining = window->handle;
  const os2::HWND losing = state.focus;
  // Stored before any message goes out, so a handler that asks for the focus sees the new window,
  // and one that sets the focus to it again returns at once instead of recursing.
  state.focus = gaining;
  if (Window* top = TopLevelOf(window)) state.active = top->handle;
  if (!fromUser) Ops().focusChanged(*window);
  // The losing window is told first, with 0 in the second parameter, and the gaining one
  // afterwards, with 1. Each handler may destroy either window, so both are found again by handle
  // before every use; the window pointer is not used from here on.
  if (Window* old = Find(losing)) {
    Send(*old, os2::WM_SETFOCUS, os2::MPFROMHWND(gaining), 0);
    if (Window* again = Find(losing); again != nullptr && again->kind == WindowKind::kEntry) {
      NotifyOwner(*again, os2::EN_KILLFOCUS);
    }
  }
  if (Window* now = Find(gaining)) {
    Send(*now, os2::WM_SETFOCUS, os2::MPFROMHWND(losing), 1);
    if (Window* again = Find(gaining); again != nullptr && again->kind == WindowKind::kEntry) {
      NotifyOwner(*again, os2::EN_SETFOCUS);
    }
  }
}

}  // namespace quince::pm
