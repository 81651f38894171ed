#pragma once
// The About box: product name, version and rights notice.
class CAboutDlg {
public:
    CAboutDlg() = default;
    virtual ~CAboutDlg() = default;

    static const char* Text();
    void DoModal() const;
};
