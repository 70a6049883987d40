#pragma once

#include <QList>
#include <QObject>

namespace vandrel::timeline_editor {

class ScrollController;

// Keeps the ruler and the thumbnail strip at one offset, whichever of them is moved.
class LinkedScrollControllerGroup : public QObject {
    Q_OBJECT
public:
    explicit LinkedScrollControllerGroup(QObject* parent = nullptr);

    // A new member, starting at the group's offset.
    ScrollController* addAndGet();
    void jumpTo(double offset);
    // The first member's offset; 0 without members.
    double offset() const;
    void hold();

signals:
    // Only on an actual change.
    void offsetChanged(double offset);

private:
    friend class ScrollController;
    void moveAll(double offset);

    QList<ScrollController*> m_members;
    double m_lastOffset = 0;
};

} // namespace vandrel::timeline_editor
