/*
 * Tests the attribute editor model without its window. An editor works on its own copy of the
 * definitions: the check calls normalise and validate typed text, the add, change and delete calls
 * alter the copy, and store writes it to the global options and emits attr_defs_changed. Deletion
 * also looks in the options for source patterns and unit configurations that still use the name.
 * Answers to message boxes are queued before the call that shows the box, and the texts are
 * compared afterwards.
 */
#include "dialogs/attrs.h"

#include "baslen/gstrlist.h"
#include "dlgtest.h"

namespace {

using dlgtest::DialogTest;

class AttrsTest : public DialogTest {
protected:
    // The signal is shared by the tests while the counter belongs to one fixture, so TearDown
    // disconnects it before the fixture goes away.
    void SetUp() override {
        DialogTest::SetUp();
        attr_defs_changed.connect(counter);
        cMapObj& pats = Qapp::options.submap("ana").submap("srcpat_unit");
        // Makes UNITTYPE an attribute that is predefined and in use at once. The deletion test
        // shows that the message about predefined attributes comes first.
        pats.submap("classes").submap("attr")["UNITTYPE"] = cat::make_valobj("class");
    }
    void TearDown() override {
        attr_defs_changed.disconnect(counter);
        DialogTest::TearDown();
    }

    // Counts emissions. It is declared before the slot that takes its address, so it is built
    // first and destroyed last.
    struct Counter {
        int n = 0;
        void hit() { ++n; }
    } emitted;
    cSlot<Counter> counter{&emitted, &Counter::hit};
    cErrSlot slot;
};

TEST_F(AttrsTest, PredefinedAttributesCannotBeDeleted) {
    cAttrEdit edit;
    for (const char* name : {"UNITTYPE", "VISIBILITY", "VIRTUALITY"}) {
        SCOPED_TRACE(name);
        // A queue of its own for each name, so the count of boxes starts at zero each time. Even
        // with Yes waiting, the attribute is not deleted.
        cwin::cModalAnswers q;
        q.push(cwin::IDYES);
        EXPECT_FALSE(edit.delete_attribute(name));
        ASSERT_EQ(1u, q.shown().size());
        EXPECT_EQ(std::string("Cannot delete a predefined attribute: ") + name + ".",
                  q.shown()[0].text);
        EXPECT_EQ(cwin::MB_ICONSTOP, q.shown()[0].type);
    }
    EXPECT_FALSE(edit.apply_enabled);
    EXPECT_EQ(3u, edit.attributes().size());
}

TEST_F(AttrsTest, NewAttributeNames) {
    cAttrEdit edit;
    // A null box means that no message is expected; together with ok false it is a silent refusal,
    // as for a blank name.
    struct Case {
        const char* name;
        bool ok;
        const char* box;
    };
    // Blanks are collapsed before the name is judged: "  my   color " becomes "my color", which
    // still has a blank inside and is refused under that form, while " COLOR " becomes "COLOR" and
    // passes.
    const Case cases[] = {
        {"   ", false, nullptr},
        {"  my   color ", false, "'my color' is not a valid identifier."},
        {"UNITTYPE", false, "Attribute UNITTYPE already defined."},
        {" COLOR ", true, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        cwin::cModalAnswers q;
        q.push(cwin::IDOK);
        std::string name = c.name, comment = "  the   colour ";
        EXPECT_EQ(c.ok, edit.check_new_attribute(name, comment, slot));
        // The comment is normalised even when the name is refused.
        EXPECT_EQ("the colour", comment);
        ASSERT_EQ(c.box ? 1u : 0u, q.shown().size());
        if (c.box) {
            EXPECT_EQ(c.box, q.shown()[0].text);
        }
    }
    edit.add_attribute("COLOR", "the colour");
    // A new attribute starts with the single value "undefined", which counts as predefined and has
    // an empty output text.
    EXPECT_EQ((std::vector<std::string>{"undefined"}), edit.values("COLOR"));
    EXPECT_EQ("", edit.output_text("COLOR", "undefined"));
    EXPECT_TRUE(edit.is_predefined("COLOR", "undefined"));
    EXPECT_EQ("the colour", edit.comment("COLOR"));
    EXPECT_TRUE(edit.apply_enabled);
}

TEST_F(AttrsTest, DeletingAnAttributeInUse) {
    cAttrEdit edit;
    edit.add_attribute("COLOR", "");
    edit.store();
    cMapObj& pats = Qapp::options.submap("ana").submap("srcpat_unit");
    // The check for use reads the stored patterns in the options, not the editor's copy.
    pats.submap("a").submap("attr")["COLOR"] = cat::make_valobj("undefined");
    pats.submap("b").submap("attr")["COLOR"] = cat::make_valobj("undefined");
    EXPECT_FALSE(edit.delete_attribute("COLOR"));
    // The key stays in the pattern with a null value, and that does not count as use.
    pats.submap("a").submap("attr")["COLOR"] = cRef<cObj>();
    pats.submap("b").submap("attr")["COLOR"] = cRef<cObj>();
    // Answering No keeps the attribute, so the second call asks the same question again.
    boxes.push(cwin::IDNO);
    EXPECT_FALSE(edit.delete_attribute("COLOR"));
    boxes.push(cwin::IDYES);
    EXPECT_TRUE(edit.delete_attribute("COLOR"));
    EXPECT_EQ((std::vector<std::string>{
                  "Cannot delete attribute COLOR.\nIt is being used by source pattern a, b.",
                  "Delete attribute COLOR?", "Delete attribute COLOR?"}),
              box_texts());
    // The second button, No, is the default, so pressing Enter by accident deletes nothing.
    EXPECT_EQ(cwin::MB_YESNO | cwin::MB_ICONQUESTION | cwin::MB_DEFBUTTON2, boxes.shown()[1].type);
}

TEST_F(AttrsTest, NewValues) {
    cAttrEdit edit;
    struct Case {
        const char* value;
        bool ok;
        const char* box;
    };
    // Blank text is refused without a box, reserved characters and existing names with one. The
    // last value is accepted once its outer blanks are dropped.
    const Case cases[] = {
        {"  ", false, nullptr},
        {"red,green", false, "Attribute values cannot contain the following characters:\n"
                             "$ ! = , >"},
        {"public", false, "Attribute value 'public' already exists."},
        {"  package  ", true, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        cwin::cModalAnswers q;
        q.push(cwin::IDOK);
        std::string value = c.value;
        EXPECT_EQ(c.ok, edit.check_new_value("VISIBILITY", value, slot));
        ASSERT_EQ(c.box ? 1u : 0u, q.shown().size());
        if (c.box) {
            EXPECT_EQ(c.box, q.shown()[0].text);
        } else if (!c.ok) {
            // A silent refusal still leaves an error in the slot, whose code tells which field is
            // at fault.
            EXPECT_EQ(kAttvalValueField, slot.error().code());
        }
    }
    // The output text is normalised by add_value itself; no check call is needed first.
    edit.add_value("VISIBILITY", "package", " package   wide ");
    EXPECT_EQ("package wide", edit.output_text("VISIBILITY", "package"));
    EXPECT_FALSE(edit.is_predefined("VISIBILITY", "package"));
}

// Edit with no value selected opens with empty fields; OK on them keeps the dialog open, with
// no message, as for a new value.
TEST_F(AttrsTest, ChangeWithNoValueSelectedRefusesAnEmptyName) {
    cAttrEdit edit;
    const std::vector<std::string> before = edit.values("UNITTYPE");
    for (const char* typed : {"", "   "}) {
        SCOPED_TRACE(typed);
        std::string value = typed;
        // The empty fourth argument is the old name, meaning that no value was selected.
        EXPECT_FALSE(edit.check_changed_value("UNITTYPE", value, "", slot));
        EXPECT_EQ(kAttvalValueField, slot.error().code());
        EXPECT_TRUE(box_texts().empty());
    }
    EXPECT_EQ(before, edit.values("UNITTYPE"));
    EXPECT_FALSE(edit.apply_enabled);
}

TEST_F(AttrsTest, RenameConflictAndPredefinedValues) {
    cAttrEdit edit;
    edit.add_value("VISIBILITY", "package", "");
    edit.add_value("VISIBILITY", "internal", "");
    boxes.push(cwin::IDOK);
    std::string value = "internal";
    EXPECT_FALSE(edit.check_changed_value("VISIBILITY", value, "package", slot));
    EXPECT_EQ((std::vector<std::string>{"Attribute value 'internal' already exists."}),
              box_texts());
    // After trimming this is the value's own old name, so it is no conflict with itself.
    value = " package ";
    EXPECT_TRUE(edit.check_changed_value("VISIBILITY", value, "package", slot));
    value = "friend";
    EXPECT_TRUE(edit.check_changed_value("VISIBILITY", value, "package", slot));
    EXPECT_TRUE(edit.change_value("VISIBILITY", "package", "friend", "Friend"));
    // A renamed value moves to the end: "package" stood before "internal", and "friend" now comes
    // after it.
    EXPECT_EQ((std::vector<std::string>{"public", "protected", "private", "published",
                                        "undefined", "internal", "friend"}),
              edit.values("VISIBILITY"));

    boxes.push(cwin::IDOK);
    // The name of a predefined value is fixed, so a different name is refused even though "open"
    // is still free.
    value = "open";
    EXPECT_FALSE(edit.check_changed_value("VISIBILITY", value, "public", slot));
    EXPECT_EQ("Cannot change predefined attribute values.", box_texts().back());

    // Only the output text of a predefined value: stored in valpre and val.
    EXPECT_TRUE(edit.change_value("VISIBILITY", "public", "public", "  open  to all "));
    // Normalised, the text equals the one just set, so nothing changes and the result is false.
    EXPECT_FALSE(edit.change_value("VISIBILITY", "public", "public", "open to all"));
    edit.store();
    const gStrList* stored =
        cat::value_of<gStrList>(Qapp::options.getattrp("attr/VISIBILITY/valpre/public"));
    ASSERT_NE(nullptr, stored);
    EXPECT_EQ("open to all", stored->make_string(""));
    // A second editor reads the options afresh, which shows that both the text and the predefined
    // state survive storing.
    cAttrEdit reread;
    EXPECT_EQ("open to all", reread.output_text("VISIBILITY", "public"));
    EXPECT_TRUE(reread.is_predefined("VISIBILITY", "public"));
}

TEST_F(AttrsTest, RefusedValueDeletions) {
    // The entry for "method" remains throughout. The deletion of "method2" at the end succeeds all
    // the same, so configurations are matched by whole name and not by the beginning of it.
    Qapp::options.submap("unitconfig").submap("method");
    cAttrEdit edit;
    edit.add_value("UNITTYPE", "macro", "");
    edit.add_value("UNITTYPE", "method2", "");
    // Storing resets apply_enabled, so the check after the three refusals proves that they left
    // nothing to apply.
    edit.store();
    Qapp::options.submap("unitconfig").submap("method2");
    Qapp::options.submap("ana").submap("srcpat_unit").submap("m").submap("attr")["UNITTYPE"] =
        cat::make_valobj("macro");
    EXPECT_FALSE(edit.delete_value("UNITTYPE", "class"));
    EXPECT_FALSE(edit.delete_value("UNITTYPE", "macro"));
    EXPECT_FALSE(edit.delete_value("UNITTYPE", "method2"));
    EXPECT_FALSE(edit.apply_enabled);
    EXPECT_EQ((std::vector<std::string>{
                  "Cannot delete a predefined attribute value: 'class'.",
                  "Cannot delete attribute value macro.\nIt is being used by source pattern m.",
                  "Cannot delete unit type 'method2'.\nThere are subentries configured for this "
                  "unit type.\n\nPlease remove these first from the unit type's configuration."}),
              box_texts());
    // An entry set to null no longer counts as configuration, so the deletion gets as far as its
    // question.
    Qapp::options.submap("unitconfig")["method2"] = cRef<cObj>();
    boxes.push(cwin::IDYES);
    EXPECT_TRUE(edit.delete_value("UNITTYPE", "method2"));
    EXPECT_EQ("Delete attribute value 'method2'?", box_texts().back());
    EXPECT_TRUE(edit.apply_enabled);
}

TEST_F(AttrsTest, ApplyThenCancelKeepsTheAppliedChanges) {
    {
        cAttrEdit edit;
        // With nothing changed, store returns false, leaves the project unmodified and emits no
        // signal.
        EXPECT_FALSE(edit.store());  // OK without changes
        EXPECT_FALSE(project_modified());
        EXPECT_EQ(0, emitted.n);
        edit.add_attribute("COLOR", "");
        EXPECT_TRUE(edit.store());  // Apply
        EXPECT_FALSE(edit.apply_enabled);
        // SIZE is added to the editor's copy after the store and disappears with it, so the editor
        // built below sees COLOR but not SIZE.
        edit.add_attribute("SIZE", "");
        // Cancel: the copy goes without a store.
    }
    EXPECT_TRUE(project_modified());
    EXPECT_EQ(1, emitted.n);
    cAttrEdit again;
    EXPECT_EQ((std::vector<std::string>{"UNITTYPE", "VISIBILITY", "VIRTUALITY", "COLOR"}),
              again.attributes());
    EXPECT_EQ((std::vector<std::string>{"undefined"}), again.values("COLOR"));
}

TEST_F(AttrsTest, CommentEdit) {
    cAttrEdit edit;
    // Normalised, this is the comment already there, so the edit reports no change.
    EXPECT_FALSE(edit.edit_comment("UNITTYPE", " Type  of text unit "));
    EXPECT_TRUE(edit.edit_comment("UNITTYPE", "Kind"));
    EXPECT_EQ("Kind", edit.comment("UNITTYPE"));
    // The options keep the old comment because the editor was not stored.
    EXPECT_EQ("Type of text unit", cat::as_string(Qapp::options.getattrp("attr/UNITTYPE/com")));
}

}  // namespace
