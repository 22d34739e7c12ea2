#!/usr/bin/python3
"""A .docx whose document part inflates to many times its stored size: MB megabytes of the same
short paragraph, deflated to a few hundred kilobytes (under the package reader's own limits).
For measuring the word processor's time and peak memory on it:

  /usr/bin/python3 make_inflating_docx.py OUT.docx [MB, default 300]
  /usr/bin/time -v build/bin/qvwrite /p OUT.docx
"""
import sys
import zipfile

W = "http://schemas.openxmlformats.org/wordprocessingml/2006/main"
RT = "http://schemas.openxmlformats.org/officeDocument/2006/relationships"


def main():
    out = sys.argv[1]
    megabytes = int(sys.argv[2]) if len(sys.argv) > 2 else 300
    para = ('<w:p><w:r><w:rPr><w:b/></w:rPr><w:t xml:space="preserve">Lorem ipsum dolor sit amet, '
            'consectetur adipiscing elit. </w:t></w:r></w:p>').encode()
    head = ('<?xml version="1.0" encoding="UTF-8" standalone="yes"?>'
            '<w:document xmlns:w="%s"><w:body>' % W).encode()
    tail = b'<w:sectPr><w:pgSz w:w="11906" w:h="16838"/></w:sectPr></w:body></w:document>'
    block = para * ((1 << 16) // len(para) + 1)
    with zipfile.ZipFile(out, "w", zipfile.ZIP_DEFLATED, compresslevel=9) as z:
        z.writestr("[Content_Types].xml",
                   '<?xml version="1.0" encoding="UTF-8"?><Types xmlns="http://schemas.openxmlformats.org/'
                   'package/2006/content-types"><Default Extension="rels" ContentType="application/'
                   'vnd.openxmlformats-package.relationships+xml"/><Default Extension="xml" ContentType='
                   '"application/xml"/><Override PartName="/word/document.xml" ContentType="application/'
                   'vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml"/></Types>')
        z.writestr("_rels/.rels",
                   '<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.'
                   'openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" Type="%s/'
                   'officeDocument" Target="word/document.xml"/></Relationships>' % RT)
        with z.open("word/document.xml", "w", force_zip64=False) as f:
            f.write(head)
            written = len(head)
            while written + len(block) + len(tail) <= megabytes << 20:
                f.write(block)
                written += len(block)
            f.write(tail)


if __name__ == "__main__":
    main()
