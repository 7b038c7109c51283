#pragma once
// Text controls: a static text, a single-line edit and an edit mask.
// setText() from code raises nothing; type() is what the operator's typing
// does (the text is stored, then the modified handler runs).

#include <functional>
#include <optional>
#include <string>

#include "host/ui/control.h"
#include "host/value/value.h"

namespace host::ui {

class StaticText : public Control {
  public:
    explicit StaticText(std::string name, std::string text = {});
    std::function<void()> onClicked;
    void click();
};

class SingleLineEdit : public Control {
  public:
    explicit SingleLineEdit(std::string name, std::string text = {});

    // Maximum number of characters (UTF-8 code points); 0 means no limit.
    [[nodiscard]] int limit() const { return limit_; }
    void setLimit(int characters);
    [[nodiscard]] bool password() const { return password_; }
    void setPassword(bool on);
    [[nodiscard]] bool displayOnly() const { return displayOnly_; }
    void setDisplayOnly(bool on);

    // Text longer than the limit is cut to it.
    void setText(std::string text) override;
    // The operator types `text` over the field: stored (cut to the limit),
    // then onModified runs. Ignored while disabled or display-only.
    bool type(std::string text);
    std::function<void()> onModified;

    // Selection of the text (1-based start, length), e.g. to select the preset
    // text so that typing replaces it.
    void selectText(int start, int length);
    [[nodiscard]] int selectionStart() const { return selStart_; }
    [[nodiscard]] int selectionLength() const { return selLength_; }

  protected:
    SingleLineEdit(ControlKind kind, std::string name, std::string text);

  private:
    int limit_ = 0;
    bool password_ = false;
    bool displayOnly_ = false;
    int selStart_ = 0;
    int selLength_ = 0;
};

// An edit mask: a field whose text follows a mask of a data type.
//   String   "XXXXXXXX" or empty with setLimit(n): text up to a length
//   Number   "###,##0.00", "##%", "" (no pattern): a decimal number
//   Date     "yyyy-mm-dd": a date; with spin, spin() moves it by days
//   DateTime "yyyy-mm-dd hh:mm:ss"
// text() is what the field shows; value() the typed value read from it (null
// when the text does not read as the type).
class EditMask : public SingleLineEdit {
  public:
    enum class Type { String, Number, Date, DateTime };

    EditMask(std::string name, Type type, std::string mask = {});

    [[nodiscard]] Type maskType() const { return type_; }
    [[nodiscard]] const std::string& mask() const { return mask_; }
    void setMask(Type type, std::string mask);
    [[nodiscard]] bool spin() const { return spin_; }
    void setSpin(bool on, int increment = 1);

    // The typed value read from the text: Decimal for numbers, Date for
    // dates, DateTime, or the string; null when the text is empty or does not
    // read as the type.
    [[nodiscard]] Value value() const;
    // Shows `value` formatted by the mask (null clears the field).
    void setValue(const Value& value);

    // One step of the spin control: +1 up, -1 down (dates move by days,
    // numbers by the increment). Runs onModified.
    void spinBy(int steps);

    // Formats a value with a numeric mask: "###,##0.00" of 1234.5 gives
    // "1,234.50", "##%" of 15 gives "15%".
    static std::string formatNumber(const Decimal& value, const std::string& mask);

  private:
    Type type_;
    std::string mask_;
    bool spin_ = false;
    int increment_ = 1;
};

}  // namespace host::ui
