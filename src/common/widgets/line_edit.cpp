/*
 * Gives a line edit a proxy style whose password-character hint is an asterisk, while every other
 * hint goes to the base style; the style is owned by the box.
 */
#include "common/widgets/line_edit.h"

#include <QLineEdit>
#include <QProxyStyle>

namespace kiosk {
namespace {

class StarPasswordStyle : public QProxyStyle {
 public:
  int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                QStyleHintReturn* returnData) const override {
    if (hint == SH_LineEdit_PasswordCharacter) return '*';
    return QProxyStyle::styleHint(hint, option, widget, returnData);
  }
};

}  // namespace

void ShowPasswordAsStars(QLineEdit& box) {
  auto* style = new StarPasswordStyle;
  style->setParent(&box);  // deleted with the box
  box.setStyle(style);
}

}  // namespace kiosk
