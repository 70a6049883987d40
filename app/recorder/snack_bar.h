#pragma once

#include "app/recorder/snack_bar_duration.h"

#include <QString>
#include <QWidget>

class QLabel;
class QPushButton;
class QTimer;

namespace vandrel::recorder {

// The recording screen's message bar: a dark strip with the message and a control that dismisses
// it. A timed message hides by itself; one that stays is set aside while a timed one shows over
// it and comes back once that has gone.
class SnackBar : public QWidget {
    Q_OBJECT
public:
    explicit SnackBar(QWidget* parent = nullptr);

    void present(const QString& message, SnackBarDuration duration);
    // Hides what shows; a message that stays comes back only when a timed one was shown over it.
    void dismiss();
    // Drops the message that stays, shown or set aside; a timed message runs its course.
    void dropLasting();

    // Bottom centre of its parent, as wide as the parent allows up to a limit, as high as the text needs.
    void place();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void display(const QString& message);

    QLabel* m_label;
    QPushButton* m_dismiss;
    QTimer* m_timer;
    QString m_lasting;
    bool m_showingTimed = false;
};

} // namespace vandrel::recorder
