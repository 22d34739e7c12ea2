#!/usr/bin/python3
"""The generator refuses tables that the schemas do not bear out, and applies member tables and
hand-written handlers. Runs the generator on altered copies of ooxml/tables.

    generator_test.py <source root> <schema folder>
"""
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

ROOT = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "..", "..")
XSD = sys.argv[2] if len(sys.argv) > 2 else os.path.join(ROOT, "data", "ooxml")
GENERATOR = os.path.join(ROOT, "ooxml", "generator", "ooxmlgen.py")


class Generator(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="ooxmlgen-")
        self.tables = os.path.join(self.folder, "tables")
        shutil.copytree(os.path.join(ROOT, "ooxml", "tables"), self.tables)

    def tearDown(self):
        shutil.rmtree(self.folder)

    def edit(self, name, old, new):
        path = os.path.join(self.tables, name)
        with open(path, encoding="utf-8") as f:
            text = f.read()
        self.assertIn(old, text)
        with open(path, "w", encoding="utf-8") as f:
            f.write(text.replace(old, new, 1))

    def append(self, name, text):
        path = os.path.join(self.tables, name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "a", encoding="utf-8") as f:
            f.write(text)

    def run_generator(self):
        out = os.path.join(self.folder, "out")
        p = subprocess.run([sys.executable, GENERATOR, "--xsd", XSD, "--tables", self.tables, "--out", out],
                           capture_output=True, text=True)
        return p.returncode, p.stderr, out

    def read(self, out, rel):
        with open(os.path.join(out, rel), encoding="utf-8") as f:
            return f.read()

    def refused(self, message):
        code, err, _ = self.run_generator()
        self.assertNotEqual(code, 0)
        self.assertIn(message, err)

    def test_literals_must_match_the_schema(self):
        self.edit("simple_types.tsv", '["inner", "outer"]', '["outer", "inner"]')
        self.refused("ST_LayoutTarget literals differ from the schema")

    def test_every_schema_type_must_be_registered(self):
        self.edit("complex_types.tsv", "0x5B008D\tdml\tCT_Hyperlink\t-\n", "")
        self.refused("complex types of dml differ from the schema")

    def test_ids_follow_the_numbering(self):
        self.edit("complex_types.tsv", "0x500131\tsml\tCT_Hyperlink", "0x500132\tsml\tCT_Hyperlink")
        self.refused("CT_Hyperlink: id 0x500132 does not follow the namespace's numbering")

    def test_tables_may_only_name_registered_types(self):
        self.append("members/extra.txt", "type dml:CT_NoSuchThing\n  attr a xsd:string\n")
        self.append("handlers.tsv", "dml:CT_Nothing\tx::Y\tx/Y.h\n")
        code, err, _ = self.run_generator()
        self.assertNotEqual(code, 0)
        self.assertIn("member table for dml:CT_NoSuchThing, which is no registered type", err)
        self.assertIn("hand-written handler for dml:CT_Nothing, which is no registered type", err)

    def test_departures_turn_single_choices_into_lists(self):
        code, err, out = self.run_generator()
        self.assertEqual(code, 0, err)
        model = self.read(out, "model/pml.txt")
        self.assertIn("CT_OleObject  [schema+departure]\n", model)
        self.assertIn("0 choice_list pml:embed=pml:CT_OleObjectEmbed | pml:link=pml:CT_OleObjectLink | pml:pic=pml:CT_Picture",
                      model)
        header = self.read(out, "oxcomplex/pml/CT_OleObject.h")
        self.assertIn("std::uint32_t kind() const", header)
        self.append("departures.tsv", "sml:CT_Cell\t0\tchoice_list\nsml:CT_Cell\t9\tchoice_list\n")
        code, err, _ = self.run_generator()
        self.assertNotEqual(code, 0)
        self.assertIn("sml:CT_Cell particle 0 is a single; cannot make it a choice_list", err)
        self.assertIn("sml:CT_Cell has no particle 9", err)

    def test_member_tables_and_handlers_replace_the_schema_model(self):
        # A departure: the group shape's items become one ordered list of two kinds.
        self.append("members/dml.txt",
                    "type dml:CT_GvmlGroupShape\n"
                    "  single nvGrpSpPr CT_GvmlGroupShapeNonVisual\n"
                    "  choice_list sp CT_GvmlShape grpSp CT_GvmlGroupShape\n"
                    "  attr flag xsd:boolean\n")
        self.append("handlers.tsv", "dml:CT_GvmlGroupShape\toxparts::dml::IO_group\tooxml/oxparts/dml/Group.h\n")
        code, err, out = self.run_generator()
        self.assertEqual(code, 0, err)
        model = self.read(out, "model/dml.txt")
        start = model.index("CT_GvmlGroupShape  [table]")
        block = model[start:model.index("\n0x", start)]
        self.assertIn("attr flag xsd:boolean", block)
        self.assertIn("1 choice_list dml:sp=dml:CT_GvmlShape | dml:grpSp=dml:CT_GvmlGroupShape", block)
        self.assertNotIn("extLst", block)
        header = self.read(out, "oxcomplex/dml/CT_GvmlGroupShape.h")
        self.assertIn("sp_at(std::uint32_t i)", header)
        self.assertIn("std::uint32_t kind(std::uint32_t i)", header)
        io = self.read(out, "oxparts/dml_io.h")
        self.assertIn('#include "ooxml/oxparts/dml/Group.h"', io)
        self.assertIn("using IO_C_CT_GvmlGroupShape = oxparts::dml::IO_group;", io)
        self.assertIn("using IO_C_CT_GvmlShape = ::oxparts::IMP_io_table;", io)


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1])
