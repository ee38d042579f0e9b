#pragma once

#include <QString>

namespace ludora {

// A failure reported by the catalogue engine or the file system: a number and a
// description, as the windows show them ("number:  description").
struct DbError {
    int number = 0;
    QString description;

    bool isError() const { return number != 0 || !description.isEmpty(); }
    void clear()
    {
        number = 0;
        description.clear();
    }
};

} // namespace ludora
