#!/usr/bin/python3
# Writes lists.fodt in the given folder: a numbered list ("1.") with a second level ("a)") under
# its second item, a paragraph, a bullet list, and a second numbered list of the same list style
# that LibreOffice numbers from 1 again.
import sys

with open(sys.argv[1] + "/lists.fodt", "w") as out:
    out.write('''<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"
 xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"
 xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0" office:version="1.2"
 office:mimetype="application/vnd.oasis.opendocument.text">
<office:automatic-styles>
<text:list-style style:name="L1"><text:list-level-style-number text:level="1" style:num-suffix="."
 style:num-format="1"/><text:list-level-style-number text:level="2" style:num-suffix=")"
 style:num-format="a"/></text:list-style>
<text:list-style style:name="L2"><text:list-level-style-bullet text:level="1" text:bullet-char="*"/></text:list-style>
</office:automatic-styles>
<office:body><office:text>
<text:p>Start.</text:p>
<text:list text:style-name="L1"><text:list-item><text:p>one</text:p></text:list-item><text:list-item>
<text:p>two</text:p><text:list><text:list-item><text:p>twoa</text:p></text:list-item><text:list-item>
<text:p>twob</text:p></text:list-item></text:list></text:list-item><text:list-item><text:p>three</text:p>
</text:list-item></text:list>
<text:p>Between.</text:p>
<text:list text:style-name="L2"><text:list-item><text:p>bullet</text:p></text:list-item></text:list>
<text:list text:style-name="L1"><text:list-item><text:p>again</text:p></text:list-item><text:list-item>
<text:p>more</text:p></text:list-item></text:list>
</office:text></office:body></office:document>
''')
