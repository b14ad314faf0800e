#include <QDataStream>
#include <QLabel>
#include <QMetaObject>
#include <QTimer>
#include <QVariant>

// A member reached by its name as text refers to no symbol of its own: a property set, a
// method invoked, a slot connected or timed by name.
void form_byname_dispatch(QLabel* l, const QString& p) {
    const QString html = "<img src=\"" + p + "\">";
    l->setProperty("text", html);  // want: QObject::setProperty
    QMetaObject::invokeMethod(l, "setText", Q_ARG(QString, html));  // want: QMetaObject::invokeMethod
    QObject::connect(l, SIGNAL(linkActivated(QString)), l, SLOT(setText(QString)));  // want: QObject::connect
    QTimer::singleShot(0, l, SLOT(clear()));  // want: QTimer::singleShot
}

// A value read from outside data: an icon of a theme comes back as its name and is looked up
// among the theme's files.
QVariant form_variant_load(const QByteArray& bytes) {
    QDataStream in(bytes);
    QVariant v;
    v.load(in);  // want: QVariant::load
    return v;
}
