#pragma once

#include <QObject>

class QAbstractButton;

namespace vandrel::screens {

// Return and Enter press a focused button, as Space does. The toolkit leaves them to a button only
// inside its own dialog class, which the program's dialogs and pages are not.
class ReturnKeyPress : public QObject {
    Q_OBJECT
public:
    static void attach(QAbstractButton* button);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit ReturnKeyPress(QAbstractButton* button);
};

} // namespace vandrel::screens
