#pragma once

#include <QObject>

namespace vandrel::timeline_editor {

class LinkedScrollControllerGroup;

// The horizontal offset of one scrolling strip of the timeline. Members of one group share their
// offset: moving one moves them all.
class ScrollController : public QObject {
    Q_OBJECT
public:
    double offset() const { return m_offset; }
    // The user moved this strip: the others follow.
    void scrollTo(double offset);
    // Stops every scrolling of the group (a drag's fling, a running wheel scroll).
    void hold();

signals:
    void offsetChanged(double offset);
    void held();

private:
    friend class LinkedScrollControllerGroup;
    ScrollController(LinkedScrollControllerGroup* group, double offset);
    void setOffset(double offset);

    LinkedScrollControllerGroup* m_group;
    double m_offset;
};

} // namespace vandrel::timeline_editor
