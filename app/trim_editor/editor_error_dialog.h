#pragma once

#include <QWidget>

namespace vandrel::trim_editor {

// The editor's error alert over its page: "Error!" in bold, the message and a confirm button.
// A click outside the box closes it too.
class EditorErrorDialog : public QWidget {
    Q_OBJECT
public:
    EditorErrorDialog(const QString& message, QWidget* parent);

signals:
    void closed();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void close();

    QWidget* m_box = nullptr;
};

} // namespace vandrel::trim_editor
