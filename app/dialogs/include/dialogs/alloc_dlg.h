// The pages of the association sheet and the open sheet.
#pragma once

#include "cwin/controls.h"
#include "cwin/dialog.h"
#include "cwin/guardedref.h"
#include "cwin/listctrl.h"
#include "dialogs/alloc.h"

// Each page of the association sheet holds its windowless model as a member and overrides
// apply(bool) and OnInitDialog. The first page shows the placements in two lists that share one
// selection, kept as a placement and not as a row.
class QListWidget;

class gDiaAllocA : public cwDiapage {
public:
    gDiaAllocA();
    bool apply(bool save) override;
    cAllocPlacements& placements() { return data_; }
    QListWidget* order_list() const { return lists_[0]; }
    QListWidget* rank_list() const { return lists_[1]; }
    // The placement of the shared selection; 0 when none.
    int selected() const { return selected_; }
    void select(int placement);
    void button(int id);

protected:
    void OnInitDialog() override;

private:
    void refill();

    cAllocPlacements data_;
    // Both are null at first, so order_list() and rank_list() give null until the lists are made.
    QListWidget* lists_[2] = {};
    int selected_ = 0;
};

class gDiaAllocB : public cwDiapage {
public:
    gDiaAllocB();
    bool apply(bool save) override;
    cAllocOptions data;

protected:
    void OnInitDialog() override;

private:
    // Declared before modified_slot_, so it is destroyed after the slot.
    cSignal changed_;
    cwCheckbox warn_, output_, err_;
    cwRadio code_;
    cwRadioButton retain_, adopt_;
    cSlot<gDiaAllocB> modified_slot_;
    void on_change() { SetModified(true); }
};

class gDiaAllocC : public cwDiapage {
public:
    gDiaAllocC();
    bool apply(bool save) override;
    cAllocCode data;

protected:
    void OnInitDialog() override;

private:
    void update_enables();
};

cGuardedRef<cwDiasheet>& open_alloc_sheet();
