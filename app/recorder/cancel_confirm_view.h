#pragma once

#include <QWidget>

class QLabel;
class QPushButton;

namespace vandrel::recorder {

// "Are you sure you want to cancel?" over black, with the lost-video line and the two answers.
class CancelConfirmView : public QWidget {
    Q_OBJECT
public:
    explicit CancelConfirmView(QWidget* parent = nullptr);

    // Fills the texts from the recorder's string table.
    void retranslate();

signals:
    void answered(bool discard);

protected:
    void showEvent(QShowEvent* event) override;

private:
    QLabel* m_title;
    QLabel* m_message;
    QPushButton* m_no;
    QPushButton* m_yes;
};

} // namespace vandrel::recorder
