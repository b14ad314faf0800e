// Program help as HTML pages: the help map "quilbo.map" turns help ids into page addresses,
// and the browser link shows a page.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

class gHelpMap {
public:
    explicit gHelpMap(const std::string& map_path);

    // True with the address when the id is in the map; the file is read on first use, and
    // again at the next request when that failed.
    bool find(int help_id, std::string& address);
    std::string index_page() const { return index_page_; }
    std::string default_page() const { return default_page_; }
    const std::string& base_folder() const { return base_; }

    // Backslashes become slashes; leading and trailing slashes go.
    static void url_folder(std::string& folder);
    // A reference relative to the map's folder becomes a "file://" address; an address
    // (a scheme of two or more letters and a colon) stays as it is.
    void make_url(std::string& reference) const;
    bool load();
    bool loaded() const { return loaded_; }
    const std::map<int, std::string>& pages() const { return pages_; }

private:
    void init_pages();

    std::string base_;
    std::string map_path_;
    std::string index_page_;
    std::string default_page_;
    bool loaded_ = false;
    std::map<int, std::string> pages_;
};

class gHtmlBrowser {
public:
    // Starts a program with its argument vector; answers whether it started.
    using Starter = std::function<bool(const std::vector<std::string>& argv)>;

    // True when the page was handed to a browser; false for an empty address.
    bool open(const std::string& address);
    // The argument vector that shows address: the association of ".htm" files, else
    // $BROWSER, else xdg-open; the address is always one argument of its own.
    static std::vector<std::string> browser_argv(const std::string& address);
    // The execute command of a DDE conversation from its template.
    static std::string dde_command(std::string command, const std::string& address);

    // Tests see the argument vector instead of a started browser; empty restores.
    static void set_starter(Starter starter);
};
