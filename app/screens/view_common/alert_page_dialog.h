#pragma once

#include <QWidget>

#include <functional>

namespace vandrel::screens {

// The general one-button alert page: logo and slogan on a dark background, a shield, a title, a
// message and one button. It never closes by itself; the button's callback decides what follows.
class AlertPageDialog : public QWidget {
    Q_OBJECT
public:
    AlertPageDialog(QString title, QString message, QString buttonTitle, std::function<void()> onConfirm);
};

} // namespace vandrel::screens
