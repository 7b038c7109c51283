#pragma once
// Date fields that are one stop of the Tab key: Tab leaves the field instead
// of going from its day to its month and year (the arrow keys still move
// between them), as every other field of a form is left.

#include <QDateEdit>
#include <QDateTimeEdit>

namespace gui {

class DateField : public QDateEdit {
  public:
    using QDateEdit::QDateEdit;

  protected:
    // Past the date edit's own, which steps through the day, month and year.
    // NOLINTNEXTLINE(bugprone-parent-virtual-call): deliberately QWidget's
    bool focusNextPrevChild(bool next) override { return QWidget::focusNextPrevChild(next); }
};

class DateTimeField : public QDateTimeEdit {
  public:
    using QDateTimeEdit::QDateTimeEdit;

  protected:
    // Past the date edit's own, which steps through the day, month and year.
    // NOLINTNEXTLINE(bugprone-parent-virtual-call): deliberately QWidget's
    bool focusNextPrevChild(bool next) override { return QWidget::focusNextPrevChild(next); }
};

}  // namespace gui
