#pragma once

#include <QIcon>
#include <QString>
#include <QWidget>

#include <functional>

namespace vandrel::screens {

class ElidedLabel;
class TapArea;

// A labelled setting row: the title, then a row with the value and a chevron that opens a picker,
// then a divider.
class SelectionView : public QWidget {
    Q_OBJECT
public:
    SelectionView(const QString& semanticsLabel, const QString& title, const QString& value, const QIcon& icon,
        std::function<void()> onTap, QWidget* parent = nullptr);

    TapArea* row() const { return m_row; }
    QString value() const;

private:
    TapArea* m_row = nullptr;
    ElidedLabel* m_value = nullptr;
};

} // namespace vandrel::screens
