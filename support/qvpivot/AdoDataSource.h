// A database source over SQLite files. The connection string names the file
// ("Data Source=<path>", other keys kept and ignored); passwords are never kept. The source
// connects only when asked for names or records, read-only, and names of tables and fields are
// checked against the database and quoted, never spliced into SQL as given.
#pragma once

#include "support/qvpivot/PivotDataSource.h"

namespace orvanta::pivot {

class CADODataSource : public CPivotDataSource {
public:
    CADODataSource();
    ~CADODataSource() override;
    std::unique_ptr<CPivotDataSource> clone() const override;

    // S_OK when a connection string is set, S_FALSE otherwise (there is no browser to ask).
    HRESULT browseForDataSource();
    const CString& getConnectionString() const { return m_connection; }
    // Password items ("Password", "Pwd") are dropped.
    void setConnectionString(const CString& connection);
    // Tables and views of the database in name order; E_FAIL when it cannot be opened.
    HRESULT getAvailableDSNames(std::vector<CString>& names, DWORD flags) override;
    // Columns of the selected table; E_UNEXPECTED when invalid or nothing is selected.
    HRESULT getFieldNames(std::vector<CString>& names) override;
    HRESULT getFieldNames(const CString& table, std::vector<CString>& names) override;
    // E_INVALIDARG when the database has no such table or view.
    HRESULT selectPVSource(const CString& name);
    const CString& getSelectedSource() const { return m_selected; }
    int getColumnsCount() override;
    int getRowCount() override;

    // Record 4117: the connection string (4119), the selected source (4120), the own data.
    void write(std::vector<BYTE>& out) const;
    // Reads a record 4117; damage leaves the source as it was.
    [[nodiscard]] PivotReadResult read(std::span<const BYTE> bytes);

    // The file a connection string names; empty when it names none.
    static std::string FileOf(const CString& connection);
    static CString WithoutPassword(const CString& connection);

protected:
    HRESULT readRows(const std::vector<CString>& columns, const RowSink& sink) override;

private:
    struct Connection;
    Connection* connect(HRESULT& hr);

    CString m_connection;
    CString m_selected;
    std::unique_ptr<Connection> m_db;
};

} // namespace orvanta::pivot
