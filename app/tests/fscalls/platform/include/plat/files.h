// Declarations only: an inline call by name here would land in its caller's object.
#pragma once
#include <QFile>
#include <fstream>
#include <string>

namespace plat {
int remove_file(const std::string& path);
int open_at(const std::string& path, int flags);
bool open_stream(std::ofstream& out, int fd);
void name_file(QFile& f, const QString& path);
}  // namespace plat
