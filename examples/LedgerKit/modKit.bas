Attribute VB_Name = "modKit"
Option Explicit

' Shared formatting for the kit; amounts below zero are shown with a minus sign.
Public Function FormatAmount(ByVal Amount As Currency) As String
    FormatAmount = Format$(Amount, "#,##0.00")
End Function
