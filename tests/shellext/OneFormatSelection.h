#pragma once

#include <windows.h>
#include <objidl.h>

#include <atomic>
#include <string>

// A data object of the test's own, as a host other than Explorer makes one: it offers one format
// (CF_TEXT, as a drag of selected words; CF_HDROP, a file list laid out by hand) with the bytes
// the test gives. It counts its references, so that a test sees whether a handler gave back every
// one it took. Given a failing `answer`, GetData fills the medium with the block and still fails,
// as a faulty data object does; the block stays its own (Kept) until it is asked again or goes.
class OneFormatSelection final : public IDataObject {
public:
    OneFormatSelection(CLIPFORMAT format, std::string bytes, HRESULT answer = S_OK);

    OneFormatSelection(const OneFormatSelection&) = delete;
    OneFormatSelection& operator=(const OneFormatSelection&) = delete;

    ULONG References() const { return references.load(); }
    HGLOBAL Kept() const { return kept; }

    STDMETHODIMP QueryInterface(REFIID interfaceId, void** object) override;
    STDMETHODIMP_(ULONG) AddRef() override;
    STDMETHODIMP_(ULONG) Release() override;

    STDMETHODIMP GetData(FORMATETC* format, STGMEDIUM* medium) override;
    STDMETHODIMP GetDataHere(FORMATETC* format, STGMEDIUM* medium) override;
    STDMETHODIMP QueryGetData(FORMATETC* format) override;
    STDMETHODIMP GetCanonicalFormatEtc(FORMATETC* format, FORMATETC* canonical) override;
    STDMETHODIMP SetData(FORMATETC* format, STGMEDIUM* medium, BOOL release) override;
    STDMETHODIMP EnumFormatEtc(DWORD direction, IEnumFORMATETC** formats) override;
    STDMETHODIMP DAdvise(FORMATETC* format, DWORD flags, IAdviseSink* sink, DWORD* connection) override;
    STDMETHODIMP DUnadvise(DWORD connection) override;
    STDMETHODIMP EnumDAdvise(IEnumSTATDATA** advises) override;

private:
    ~OneFormatSelection();

    bool Offers(const FORMATETC* asked) const;

    std::atomic<ULONG> references{1};
    CLIPFORMAT format;
    std::string bytes;
    HRESULT answer;
    HGLOBAL kept = nullptr;
};

// A DROPFILES block whose list is `list`, the units of the paths and of their ends (the empty path
// that ends the list included) as given: UTF-16 when `wide`, else ANSI bytes.
std::string FileListBlock(const std::wstring& list, bool wide);
