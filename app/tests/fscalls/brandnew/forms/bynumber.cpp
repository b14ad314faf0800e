#include <QLineEdit>
#include <QMetaMethod>
#include <QMetaObject>
#include <QWidget>

// A slot taken by its number, a style sheet's setter say: no symbol of the setter is referred
// to, yet the sheet loads the files its url() names. A connection by index or by QMetaMethod,
// an invocation of the method, a call of the class's own table.
void form_bynumber(QLineEdit* from, QWidget* to, int signal, int slot) {
    QMetaObject::connect(from, signal, to, slot);  // want: QMetaObject::connect
    QObject::connect(from, from->metaObject()->method(signal), to,  // want: QObject::connect
                     to->metaObject()->method(slot));
    QString sheet = from->text();
    to->metaObject()->method(slot).invoke(to, Q_ARG(QString, sheet));  // want: QMetaMethod::invoke
    void* args[] = {nullptr, &sheet};
    to->metaObject()->static_metacall(QMetaObject::InvokeMetaMethod, slot, args);  // want: QMetaObject::static_metacall
}
