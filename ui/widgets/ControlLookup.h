#pragma once

#include <QHash>
#include <QMetaObject>
#include <QString>
#include <QWidget>

namespace quarnel {

// The controls that a layout table made, found by their object names. A name the table lacks,
// or a control of another kind than the one asked for, is a fault of the program: get stops it
// at once with the name, rather than handing back a null pointer that fails on first use.
class ControlLookup {
public:
    // Adds a control under its object name; a second control of the same name stops the program.
    void add(QWidget& control);

    // The control of that name, as a T; never null.
    template <class T> T* get(const QString& name) const
    {
        QWidget& control = find(name);
        T* typed = qobject_cast<T*>(&control);
        if (typed == nullptr)
            wrong_kind(name, control, T::staticMetaObject);
        return typed;
    }

private:
    QWidget& find(const QString& name) const;
    [[noreturn]] static void wrong_kind(const QString& name, const QWidget& control, const QMetaObject& wanted);

    QHash<QString, QWidget*> controls_;
};

}  // namespace quarnel
