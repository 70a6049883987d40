#pragma once

#include <QAccessibleWidget>

class QScrollArea;

namespace vandrel::screens {

// A scroll area as an assistive tool sees it. The toolkit's own interface hands out the child at
// whatever index it is asked for without checking it; a screen reader that asks with the count it
// read a moment before, while a list is rebuilt, made it read past the end and crash the program.
// This one keeps the generic widget's checked child lookup.
class ScrollAreaAccessible : public QAccessibleWidget {
public:
    explicit ScrollAreaAccessible(QScrollArea* area);

    static QAccessibleInterface* factory(const QString& className, QObject* object);
};

} // namespace vandrel::screens
