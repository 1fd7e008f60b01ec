#include "finder/controls.h"

#include <utility>

#include "base/error.h"
#include "search/tables.h"

namespace tessaly::finder {

namespace {

constexpr std::int16_t kBackspace = 8;
constexpr std::int16_t kFirstPrintable = 32;

}  // namespace

void Focus::MoveTo(Control* control) {
  if (current_ == control) {
    return;
  }
  current_ = control;
  changed_.Raise(control);
}

Control::Control(ControlDesign design, Focus& focus)
    : design_(std::move(design)), focus_(focus), place_(design_.place) {}

void Control::Move(std::int32_t left, std::int32_t top, std::int32_t width,
                   std::optional<std::int32_t> height) {
  place_.left = left;
  place_.top = top;
  place_.width = width;
  if (height) {
    place_.height = *height;
  }
  RaiseChanged();
}

void Control::SetVisible(bool visible) {
  if (visible_ == visible) {
    return;
  }
  visible_ = visible;
  if (!visible && HasFocus()) {
    focus_.Leave();
  }
  RaiseChanged();
}

void Control::SetFocus() {
  if (!visible_) {
    throw base::Error(base::ErrorCode::kInvalidArgument);
  }
  focus_.MoveTo(this);
}

void ToggleButton::SetValue(std::int32_t value) {
  if (value < 0 || value > 2) {
    throw base::Error(base::ErrorCode::kInvalidPropertyValue);
  }
  if (value_ == value) {
    return;
  }
  value_ = value;
  RaiseChanged();
}

void ToggleButton::Click() {
  SetValue(value_ == 1 ? 0 : 1);
  click_.Raise();
}

void ComboBox::AddItem(std::string entry, std::optional<std::int32_t> index) {
  const std::int32_t at = index.value_or(ListCount());
  if (at < 0 || at > ListCount()) {
    throw base::Error(base::ErrorCode::kInvalidArgument);
  }
  entries_.insert(entries_.begin() + at, std::move(entry));
  if (listIndex_ >= at) {
    ++listIndex_;
  }
  RaiseChanged();
}

void ComboBox::RemoveItem(std::int32_t index) {
  if (index < 0 || index >= ListCount()) {
    throw base::Error(base::ErrorCode::kInvalidArgument);
  }
  entries_.erase(entries_.begin() + index);
  RaiseChanged();
  if (index == listIndex_) {
    listIndex_ = -1;
    ReplaceText({});
  } else if (index < listIndex_) {
    --listIndex_;
  }
}

void ComboBox::Clear() {
  entries_.clear();
  listIndex_ = -1;
  RaiseChanged();
  ReplaceText({});
}

void ComboBox::SetListIndex(std::int32_t index) {
  if (index < -1 || index >= ListCount()) {
    throw base::Error(base::ErrorCode::kInvalidPropertyValue);
  }
  listIndex_ = index;
  if (index >= 0) {
    ReplaceText(entries_[static_cast<std::size_t>(index)]);
  } else {
    RaiseChanged();
  }
}

void ComboBox::SetText(std::string text) {
  listIndex_ = -1;
  ReplaceText(std::move(text));
}

std::int16_t ComboBox::RaiseKeyPress(std::int16_t code) {
  keyPress_.Raise(code);
  return code;
}

void ComboBox::EditText(std::string text) {
  SetText(std::move(text));
}

void ComboBox::Type(std::string_view chars) {
  for (const char c : chars) {
    const std::int16_t code =
        RaiseKeyPress(static_cast<std::int16_t>(static_cast<unsigned char>(c)));
    if (code == kBackspace) {
      if (!text_.empty()) {
        EditText(text_.substr(0, text_.size() - 1));
      }
    } else if (code >= kFirstPrintable && code <= 0xFF) {
      EditText(text_ + static_cast<char>(code));
    }
  }
}

void ComboBox::ReplaceText(std::string text) {
  if (text == text_) {
    return;
  }
  text_ = std::move(text);
  RaiseChanged();
  change_.Raise();
}

TreeView::TreeView(ControlDesign design, Focus& focus)
    : Control(std::move(design), focus),
      clearedSubscription_(nodes_.Cleared().Subscribe([this] { selected_ = nullptr; })) {}

void TreeView::Select(search::Node* node) {
  selected_ = node;
  RaiseChanged();
}

void TreeView::ClickNode(search::Node& node) {
  Select(&node);
  nodeClick_.Raise(node);
}

ImageList::ImageList() : keys_(search::kPictureKeys.begin(), search::kPictureKeys.end()) {}

std::int32_t ImageList::IndexOf(std::string_view key) const {
  for (std::size_t i = 0; i < keys_.size(); ++i) {
    if (keys_[i] == key) {
      return static_cast<std::int32_t>(i) + 1;
    }
  }
  return 0;
}

}  // namespace tessaly::finder
