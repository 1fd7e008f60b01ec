VERSION 5.00
Begin VB.MDIForm mdiShell 
   BackColor       =   &H8000000C&
   Caption         =   "Ledger"
   ClientHeight    =   3195
   ClientLeft      =   60
   ClientTop       =   345
   ClientWidth     =   4680
   StartUpPosition =   3  'Windows Default
End
Attribute VB_Name = "mdiShell"
Attribute VB_GlobalNameSpace = False
Attribute VB_Creatable = False
Attribute VB_PredeclaredId = True
Attribute VB_Exposed = False
Option Explicit

Private Sub MDIForm_Load()
    frmMain.Show
End Sub
