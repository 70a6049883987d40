#pragma once

#include "platform/engine/navigation/route_completion.h"

#include <QColor>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>

namespace vandrel::engine {

// One layer of the navigator, as large as the navigator: either an opaque page, or content
// centred over a mask that takes the clicks meant for what lies beneath.
class LayerHost : public QWidget {
    Q_OBJECT
public:
    enum class Form { opaque, centred };

    LayerHost(QWidget* content, Form form, QColor maskColor, QWidget* parent);

    QWidget* content() const { return m_content; }
    Form form() const { return m_form; }
    const std::shared_ptr<RouteCompletion>& completion() const { return m_completion; }

    // Layers take focus themselves so that keys never fall through to a covered page. Focus goes
    // to the content's first control, or its last when `last`.
    void focusContent(bool last = false);

    // Route and overlay bookkeeping kept with the layer.
    bool fullscreenDialog = false;
    std::function<void()> onBackRefused;
    QString tag;
    bool backDismisses = false;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    QPointer<QWidget> m_content;
    Form m_form;
    QColor m_maskColor;
    std::shared_ptr<RouteCompletion> m_completion = std::make_shared<RouteCompletion>();
};

} // namespace vandrel::engine
